#pragma once

// A growable run of UTF-16 code units in the C library's own memory. Growing and shrinking go
// through realloc, which moves a large block's pages instead of copying them, and room asked
// for is not touched (not zero-filled) until it is written: a huge entry being decoded costs
// what it takes once, where a std::vector would touch its whole room and copy it to fit.

#include <QtGlobal>

namespace core {

class UnitBuffer
{
public:
    UnitBuffer() = default;
    UnitBuffer(const UnitBuffer &other); // just the units' size
    UnitBuffer &operator=(const UnitBuffer &other);
    UnitBuffer(UnitBuffer &&other) noexcept;
    UnitBuffer &operator=(UnitBuffer &&other) noexcept;
    ~UnitBuffer();

    const char16_t *data() const { return m_data; }
    qsizetype size() const { return m_size; }
    // Room for `more` units after the end (std::bad_alloc when there is none): write there, then
    // setSize.
    char16_t *room(qsizetype more);
    void setSize(qsizetype size) { m_size = size; }
    void append(const char16_t *units, qsizetype count);
    void clear() { m_size = 0; }
    void shrinkToFit();

private:
    void reallocate(qsizetype capacity);

    char16_t *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

} // namespace core
