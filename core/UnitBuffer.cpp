/*
 * Owns one malloc-family block of UTF-16 units, of which the first m_size count as content. room
 * grows the block through reallocate and leaves the size alone; append, or the caller through
 * setSize, then takes the new units in. Growing or shrinking may move the block, so earlier
 * pointers into it end there.
 */
#include "core/UnitBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace core {

UnitBuffer::UnitBuffer(const UnitBuffer &other)
{
    append(other.m_data, other.m_size);
}

UnitBuffer &UnitBuffer::operator=(const UnitBuffer &other)
{
    if (this != &other) {
        // Keeps the block, so a copy that fits allocates nothing.
        clear();
        append(other.m_data, other.m_size);
    }
    return *this;
}

UnitBuffer::UnitBuffer(UnitBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{ }

UnitBuffer &UnitBuffer::operator=(UnitBuffer &&other) noexcept
{
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

UnitBuffer::~UnitBuffer()
{
    std::free(m_data);
}

void UnitBuffer::reallocate(qsizetype capacity)
{
    if (capacity > qsizetype(PTRDIFF_MAX / sizeof(char16_t)))
        throw std::bad_alloc();
    // Asks for at least one unit: realloc to zero bytes may free the block and return null, which
    // would pass for failure. On real failure m_data still owns the old block.
    void *p = std::realloc(m_data, size_t(qMax<qsizetype>(capacity, 1)) * sizeof(char16_t));
    if (!p)
        throw std::bad_alloc();
    m_data = static_cast<char16_t *>(p);
    m_capacity = capacity;
}

char16_t *UnitBuffer::room(qsizetype more)
{
    if (more > m_capacity - m_size) {
        if (more > qsizetype(PTRDIFF_MAX / sizeof(char16_t)) - m_size)
            throw std::bad_alloc();
        // Grows by at least half, so that small appends seldom reallocate: a full 100 asked for 10
        // more becomes 150.
        reallocate(qMax(m_size + more, m_capacity + m_capacity / 2));
    }
    return m_data + m_size;
}

void UnitBuffer::append(const char16_t *units, qsizetype count)
{
    if (count == 0)
        return;
    std::memcpy(room(count), units, size_t(count) * sizeof(char16_t));
    m_size += count;
}

void UnitBuffer::shrinkToFit()
{
    if (m_capacity > m_size)
        reallocate(m_size);
}

} // namespace core
