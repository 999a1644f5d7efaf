#pragma once

// Texts in an order, looked at one at a time and from any thread: what the data file is written
// from, wherever the texts are held.

#include <QStringView>
#include <QtGlobal>

namespace core {

class TextSequence
{
public:
    virtual ~TextSequence() = default;
    virtual qsizetype size() const = 0;
    // Safe to call from several threads at once.
    virtual QStringView at(qsizetype i) const = 0;
};

} // namespace core
