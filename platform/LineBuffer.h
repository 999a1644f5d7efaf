#pragma once

// The one line a connection of the local channel carries, gathered as its bytes arrive: whole
// once its line end came, given up once longer than any line of ours.

#include <QByteArray>

namespace platform {

class LineBuffer final
{
public:
    enum class State { Partial, Whole, TooLong };

    State append(const char *bytes, qsizetype count)
    {
        m_bytes.append(bytes, count);
        const qsizetype end = m_bytes.indexOf('\n');
        if (end >= 0) {
            m_line = m_bytes.left(end);
            return State::Whole;
        }
        return m_bytes.size() > kLongestLine ? State::TooLong : State::Partial;
    }
    // The line without its line end, once append() said Whole.
    const QByteArray &line() const { return m_line; }
    void clear() { *this = LineBuffer(); }

private:
    static constexpr qsizetype kLongestLine = 256;
    QByteArray m_bytes;
    QByteArray m_line;
};

} // namespace platform
