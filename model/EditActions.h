#pragma once

#include <cstdint>
#include <initializer_list>

// The numbered operations a tree frame offers its host (0 edit, 1 delete, 2.. add items or
// links of a kind, import, export, move up and down).
using TEditAction = std::uint8_t;

constexpr TEditAction kMaxEditAction = 32;

// A set of edit-action codes 0..32.
class TEditActions {
public:
    TEditActions() = default;
    TEditActions(std::initializer_list<TEditAction> codes)
    {
        for (TEditAction c : codes)
            insert(c);
    }
    void insert(TEditAction c)
    {
        if (c <= kMaxEditAction)
            m_bits |= std::uint64_t(1) << c;
    }
    bool contains(TEditAction c) const { return c <= kMaxEditAction && (m_bits >> c) & 1; }
    bool empty() const { return m_bits == 0; }
    bool operator==(const TEditActions&) const = default;

private:
    std::uint64_t m_bits = 0;
};
