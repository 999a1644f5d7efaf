"""Screenshots of the real program under its own Xvfb and openbox, for looking at the layout.

Writes, into the output directory: main.png (the main window's client area, with entries and
the sub-window shown), main-frame.png (the same with the window manager's frame),
main-on-top.png (after a click on W, whose caption is then bold),
registration.png and about.png (the two dialogs, client areas) and their -frame variants.

Usage: screenshots.py <path of mofunekao> <output directory>
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
from xdesktop import data_bytes, settings_bytes  # noqa: E402

ENTRIES = [
    "(´・ω・`)",
    "（＾ω＾）ﾉ",
    "　 ∧＿∧\r\n　（　´∀｀）\r\n　（　　　　）",
    "ヽ(*´∀｀)ノ",
    "＼(^o^)／",
]


def shoot(session, wid, out, name):
    session.screenshot(os.path.join(out, name + ".png"), wid)
    x, y, w, h = session.outer_geometry(wid)
    whole = os.path.join(out, name + "-frame.png")
    session.screenshot(whole)
    session.tool(["convert", whole, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", whole])


def status_line_has_text(session, win):
    """Whether the status line (left 1200, top 340 above the client's bottom) shows dark
    pixels."""
    image = session.pixels(win.wid)
    top = xdesktop.twips_to_pixels(win.client_height - 340)
    left = xdesktop.twips_to_pixels(1200)
    return any(max(image.pixel(x, y)) < 128 for y in range(top, min(top + 20, image.height))
               for x in range(left, image.width))


def main(binary, out):
    os.makedirs(out, exist_ok=True)
    with xdesktop.XSession() as session:
        run = xdesktop.ProgramRun(session, binary, data=data_bytes(ENTRIES),
                                  settings=settings_bytes(1500, 3000, 6000, 4500, 1800, True,
                                                          False))
        try:
            run.start()
            run.wait_window()
            session.activate(run.wid)
            win = xdesktop.MainWindow(session, run.wid)
            win.list_rows()  # waits for the first entry to be drawn selected
            session.mouse_move(*win.row(3))  # the list's hint in the status line
            xdesktop.wait_for(lambda: status_line_has_text(session, win), 5,
                              what="the list's hint")
            shoot(session, run.wid, out, "main")

            session.click(*win.button("W"))
            xdesktop.wait_for(lambda: "_NET_WM_STATE_ABOVE" in session.wm_state(run.wid), 5,
                              what="stay-on-top")
            shoot(session, run.wid, out, "main-on-top")
            session.click(*win.button("W"))
            xdesktop.wait_for(lambda: "_NET_WM_STATE_ABOVE" not in session.wm_state(run.wid),
                              5, what="stay-on-top off")

            session.click(*win.button("新"))
            dialog = session.wait_window_titled("もふね顔文字 -登録-", pid=run.proc.pid)
            session.activate(dialog)
            shoot(session, dialog, out, "registration")
            session.close_window(dialog)
            session.wait_gone(dialog)

            session.click(*win.button("も"))
            dialog = session.wait_window_titled("もふね顔文字のﾊﾞｰｼﾞｮﾝ情報", pid=run.proc.pid)
            shoot(session, dialog, out, "about")
            session.press("Return")
            session.wait_gone(dialog)

            run.close()
            run.wait_exit()
        finally:
            run.cleanup()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(os.path.abspath(sys.argv[1]), sys.argv[2])
