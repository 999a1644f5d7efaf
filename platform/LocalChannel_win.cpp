/*
 * Carries one line from a client to a server of the same user over a named pipe, and one line
 * back. The server's overlapped operations share one event: its notifier calls onEvent(), which
 * starts the next operation or passes a whole line to answer(). After the answer the server reads
 * on until the client closes, then recycle() readies the same instance for the next one. The
 * client blocks instead, and its write() and readLine() fail until connectTo() has returned
 * Connected. Both ends derive the pipe's name from the user's SID, so without one neither gets
 * through.
 */
#include "platform/LocalChannel.h"

#include "platform/LineBuffer.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <QWinEventNotifier>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace platform {

namespace {

// Limits how long one client may hold the only instance, counted from its connection.
constexpr int kConnectionMs = 2000;
constexpr DWORD kBufferSize = 512;

// The user this program runs as, as its SID (binary) and as text.
struct User
{
    std::vector<BYTE> sid;
    std::wstring text;
};

// Looked up once and kept for the life of the process, a failure included. Either member may stay
// empty, so pipeName() tests the text and ownedByUser() the binary SID.
const User &currentUser()
{
    static const User user = [] {
        User u;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return u;
        DWORD size = 0;
        // This call has no buffer and fails by design; it only tells the size needed.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> info(size);
        if (size && GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
            PSID sid = reinterpret_cast<TOKEN_USER *>(info.data())->User.Sid;
            // The SID lies inside info, which ends with this lambda, so its bytes are copied out.
            u.sid.assign(static_cast<BYTE *>(sid), static_cast<BYTE *>(sid) + GetLengthSid(sid));
            LPWSTR text = nullptr;
            if (ConvertSidToStringSidW(sid, &text)) {
                u.text = text;
                LocalFree(text);
            }
        }
        CloseHandle(token);
        return u;
    }();
    return user;
}

// The pipe's name carries the user's SID: two users of one program folder each have their own.
std::wstring pipeName(const QString &name)
{
    const User &user = currentUser();
    // An empty name tells the callers that there is no channel; a name without the SID would be
    // shared between users.
    if (user.text.empty())
        return {};
    // With name "app" and SID S-1-5-21-7 this gives \\.\pipe\app-S-1-5-21-7.
    return L"\\\\.\\pipe\\" + name.toStdWString() + L"-" + user.text;
}

// Takes the code as a parameter because later calls may overwrite GetLastError(). System messages
// end in a line break, which trimmed() removes; a code without a message, say 9999, becomes "error
// 9999".
QString lastErrorText(DWORD e)
{
    LPWSTR text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                           | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, e, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    const QString s =
            text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(e);
    if (text)
        LocalFree(text);
    return s;
}

// True unless the system tells that the pipe's owner is someone else.
bool ownedByUser(HANDLE pipe)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &sd)
        != ERROR_SUCCESS)
        return true;
    const User &user = currentUser();
    // The owner pointer leads into sd, so the comparison has to come before LocalFree.
    const bool ours =
            owner && !user.sid.empty() && EqualSid(owner, const_cast<BYTE *>(user.sid.data()));
    LocalFree(sd);
    return ours;
}

} // namespace

QString localChannelAddress(const QString &name)
{
    return QString::fromStdWString(pipeName(name));
}

// -- server ----------------------------------------------------------------------------------

// One instance of the pipe serves one connection at a time; a later start meets a busy pipe
// and waits. Connecting and reading run overlapped, their completion reaches the event loop.
struct LocalChannelServer::Impl
{
    // Tells which overlapped operation the event stands for; Idle means that none is under way.
    enum class Step { Idle, Connecting, Reading };

    LocalChannelServer *q = nullptr;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    // Shared by connecting and reading, which never overlap in time. The system writes to it and
    // to the buffer until the operation ends, so neither may be reused or freed before that.
    OVERLAPPED overlapped = {};
    QWinEventNotifier *notifier = nullptr;
    QTimer *timer = nullptr;
    Step step = Step::Idle;
    char buffer[128] = {};
    // Gathers a line over several reads: 300 bytes need at least three, such as 128, 128 and 44.
    LineBuffer received;
    bool answered = false;
    // Set when the client was there without a pending connect, so onEvent() has no overlapped
    // result to ask for.
    bool connectedAlready = false;

    void startConnecting()
    {
        received.clear();
        answered = false;
        connectedAlready = false;
        // A timer left from the previous connection would otherwise cut the next one short.
        timer->stop();
        // The event is manual-reset: left set, it would fire the notifier again before the new
        // operation has finished.
        ResetEvent(event);
        overlapped = {};
        overlapped.hEvent = event;
        step = Step::Connecting;
        if (!ConnectNamedPipe(pipe, &overlapped)) {
            switch (GetLastError()) {
            case ERROR_IO_PENDING:
                return;
            case ERROR_PIPE_CONNECTED: // connected between creating and this call
                break;
            default:
                // The pipe cannot be served any more; later starts find nobody.
                step = Step::Idle;
                return;
            }
        }
        // No operation is pending here, so the event is set by hand; the connection then takes the
        // same way through onEvent() as one that completes later.
        connectedAlready = true;
        SetEvent(event);
    }

    void startReading()
    {
        ResetEvent(event);
        overlapped = {};
        overlapped.hEvent = event;
        step = Step::Reading;
        // A read that finishes at once sets the event as well, so success and ERROR_IO_PENDING
        // both continue in onEvent(). Other errors, such as a client that has already gone, end
        // the connection.
        if (!ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped)
            && GetLastError() != ERROR_IO_PENDING)
            recycle();
    }

    void onEvent()
    {
        DWORD n = 0;
        bool done = true;
        // Asks without waiting, and fills n with the bytes read. A failed result while reading is
        // also how the client's closing shows.
        if (step != Step::Idle && !(step == Step::Connecting && connectedAlready))
            done = GetOverlappedResult(pipe, &overlapped, &n, FALSE);
        switch (step) {
        case Step::Connecting:
            if (!done) {
                recycle();
                return;
            }
            // Started once per connection and not renewed by later reads, so a client that sends
            // byte by byte, or stays after its answer, is still let go after 2000 ms.
            timer->start(kConnectionMs);
            startReading();
            return;
        case Step::Reading: {
            // After the answer: reading until the other side has closed, so that ending the
            // connection throws nothing away that it has yet to read.
            if (!done || answered) {
                // Bytes that arrive after the answer are dropped, and the closing of the client
                // ends in recycle().
                if (done)
                    startReading();
                else
                    recycle();
                return;
            }
            const LineBuffer::State state = received.append(buffer, qsizetype(n));
            if (state != LineBuffer::State::Whole) {
                if (state == LineBuffer::State::TooLong)
                    recycle();
                else
                    startReading();
                return;
            }
            // From here on further reads only wait for the close, so a connection gets one answer
            // at most.
            answered = true;
            // The line break marks the end for the client, whose readLine() waits for a whole
            // line.
            write(q->answer(received.line()) + '\n');
            startReading();
            return;
        }
        case Step::Idle:
            // Without the reset the manual-reset event would keep firing the notifier.
            ResetEvent(event);
            return;
        }
    }

    void write(const QByteArray &bytes)
    {
        // Into the pipe's buffer, which holds a line: done at once.
        OVERLAPPED o = {};
        // An event of its own: the member event would wake onEvent() as if a read had finished.
        o.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!o.hEvent)
            return;
        DWORD n = 0;
        if (WriteFile(pipe, bytes.constData(), DWORD(bytes.size()), nullptr, &o)
            || GetLastError() == ERROR_IO_PENDING) {
            if (WaitForSingleObject(o.hEvent, 500) != WAIT_OBJECT_0) {
                // The OVERLAPPED is on the stack, so after 500 ms the write is cancelled and then
                // waited for; returning earlier would let the system write into a dead frame.
                CancelIoEx(pipe, &o);
                GetOverlappedResult(pipe, &o, &n, TRUE);
            }
        }
        CloseHandle(o.hEvent);
    }

    void cancelPending()
    {
        if (step == Step::Idle)
            return;
        DWORD n = 0;
        // ERROR_NOT_FOUND means that nothing is in flight, so there is nothing to wait for.
        // Otherwise the wait lasts until the system has let go of the overlapped structure and the
        // buffer.
        if (CancelIoEx(pipe, &overlapped) || GetLastError() != ERROR_NOT_FOUND)
            GetOverlappedResult(pipe, &overlapped, &n, TRUE);
        step = Step::Idle;
    }

    // Ends the connection and waits for the next one.
    void recycle()
    {
        // Cancelling comes first because startConnecting() clears the overlapped structure, which
        // must no longer be in use.
        cancelPending();
        DisconnectNamedPipe(pipe);
        startConnecting();
    }

    void closeAll()
    {
        // The notifier goes before the event handle it watches, and the event goes last because
        // cancelPending() may wait on it. Handles are reset as they are closed, so a repeated call
        // does nothing.
        delete notifier;
        notifier = nullptr;
        if (timer)
            timer->stop();
        if (pipe != INVALID_HANDLE_VALUE) {
            cancelPending();
            DisconnectNamedPipe(pipe);
            CloseHandle(pipe);
            pipe = INVALID_HANDLE_VALUE;
        }
        if (event) {
            CloseHandle(event);
            event = nullptr;
        }
    }
};

LocalChannelServer::LocalChannelServer(QObject *parent) : QObject(parent), d(new Impl)
{
    d->q = this;
    d->timer = new QTimer(this);
    d->timer->setSingleShot(true);
    // A connection that sends no line in time is let go.
    connect(d->timer, &QTimer::timeout, this, [this] {
        // The step stays Reading after the answer too, so this also ends a client that does not
        // close.
        if (d->step == Impl::Step::Reading)
            d->recycle();
    });
}

LocalChannelServer::~LocalChannelServer()
{
    d->closeAll();
}

bool LocalChannelServer::isListening() const
{
    return d->pipe != INVALID_HANDLE_VALUE;
}

bool LocalChannelServer::listen(const QString &name)
{
    // An instance still held by this object would make the first-instance flag below fail for the
    // same name.
    close();
    const std::wstring pipe = pipeName(name);
    if (pipe.empty()) {
        m_error = QStringLiteral("the user's SID is not known");
        return false;
    }
    // Owned by the user and open to the user alone; nobody else may even read it.
    const std::wstring sddl =
            L"O:" + currentUser().text + L"D:P(A;;GA;;;" + currentUser().text + L")";
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd,
                                                              nullptr)) {
        m_error = lastErrorText(GetLastError());
        return false;
    }
    SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
    // The first instance: when another program (another user's, too) has made a pipe of this
    // name, this fails instead of joining it.
    const HANDLE h = CreateNamedPipeW(
            pipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
            kBufferSize, kBufferSize, 0, &sa);
    // Read before LocalFree, which could change it.
    const DWORD error = GetLastError();
    LocalFree(sd);
    if (h == INVALID_HANDLE_VALUE) {
        m_error = lastErrorText(error);
        return false;
    }
    d->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!d->event) {
        m_error = lastErrorText(GetLastError());
        CloseHandle(h);
        return false;
    }
    // Pipe, event and notifier must be in place before startConnecting(), which may set the event
    // at once.
    d->pipe = h;
    d->notifier = new QWinEventNotifier(d->event, this);
    connect(d->notifier, &QWinEventNotifier::activated, this, [this] { d->onEvent(); });
    d->startConnecting();
    m_error.clear();
    return true;
}

void LocalChannelServer::close()
{
    d->closeAll();
}

// -- client ----------------------------------------------------------------------------------

struct LocalChannelClient::Impl
{
    HANDLE pipe = INVALID_HANDLE_VALUE;

    void close()
    {
        if (pipe != INVALID_HANDLE_VALUE)
            CloseHandle(pipe);
        pipe = INVALID_HANDLE_VALUE;
    }
};

LocalChannelClient::LocalChannelClient() : d(new Impl) { }

LocalChannelClient::~LocalChannelClient()
{
    d->close();
}

LocalChannelClient::Reach LocalChannelClient::connectTo(const QString &name)
{
    d->close();
    const std::wstring pipe = pipeName(name);
    if (pipe.empty())
        return Reach::Nobody;
    // A busy pipe is tried twice with a wait of up to 200 ms after each try, so Busy comes back
    // after about 400 ms at the latest.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // SECURITY_IDENTIFICATION: the server may learn who connects, never act as this user.
        const HANDLE h =
                CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            if (!ownedByUser(h)) {
                CloseHandle(h);
                return Reach::Nobody;
            }
            d->pipe = h;
            return Reach::Connected;
        }
        // A missing pipe, for one, means that no server runs, and waiting would not help.
        if (GetLastError() != ERROR_PIPE_BUSY)
            return Reach::Nobody;
        // Serving another start: wait a moment for it to be free.
        if (!WaitNamedPipeW(pipe.c_str(), 200))
            break;
    }
    return Reach::Busy;
}

// Polls, because ReadFile on this blocking handle could wait past the deadline. The time is
// checked only when nothing is there, so a waitMs of 0 still takes bytes that have already
// arrived.
std::optional<QByteArray> LocalChannelClient::readLine(int waitMs)
{
    if (d->pipe == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LineBuffer line;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(d->pipe, nullptr, 0, nullptr, &available, nullptr))
            return std::nullopt; // the server ended the connection
        if (available == 0) {
            if (deadline.hasExpired())
                return std::nullopt;
            Sleep(10);
            continue;
        }
        char buf[128];
        DWORD n = 0;
        // Asks for no more than the peek found, so the read does not block: 300 waiting bytes are
        // taken as 128, 128 and 44.
        if (!ReadFile(d->pipe, buf, qMin<DWORD>(available, sizeof buf), &n, nullptr) || n == 0)
            return std::nullopt;
        switch (line.append(buf, qsizetype(n))) {
        case LineBuffer::State::Whole:
            return line.line();
        case LineBuffer::State::TooLong:
            return std::nullopt;
        case LineBuffer::State::Partial:
            break;
        }
    }
}

// Sends the bytes as they are: the line break that completes a line for the server must be in
// them. A partial write counts as failure.
bool LocalChannelClient::write(const QByteArray &bytes)
{
    if (d->pipe == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    return WriteFile(d->pipe, bytes.constData(), DWORD(bytes.size()), &n, nullptr)
            && n == DWORD(bytes.size());
}

// Windows restricts which process may take the foreground; this passes the permission on to the
// process at the pipe's other end. Without a connection it does nothing.
void LocalChannelClient::allowServerToComeForward()
{
    ULONG server = 0;
    if (d->pipe != INVALID_HANDLE_VALUE && GetNamedPipeServerProcessId(d->pipe, &server))
        AllowSetForegroundWindow(DWORD(server));
}

} // namespace platform
