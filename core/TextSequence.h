#pragma once

// Texts in an order, looked at one at a time and from any thread: what the data file is written
// from, wherever the texts are held.

#include <QStringList>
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

// The texts of a string list, which must outlive it.
class StringListTexts final : public TextSequence
{
public:
    explicit StringListTexts(const QStringList &texts) : m_texts(texts) { }
    qsizetype size() const override { return m_texts.size(); }
    QStringView at(qsizetype i) const override { return m_texts.at(i); }

private:
    const QStringList &m_texts;
};

} // namespace core
