// The keys one kind of object has, looked up by a member name's bytes: every member of every
// object of a document is checked against its kind's keys, so the lookup is a hash on the
// name's length and its first and last bytes, not a walk over the keys.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

namespace halvex
{
class KeySet
{
  public:
    KeySet(const char* const* keys, size_t count) : m_slots(slotCount(count))
    {
        for (size_t i = 0; i < count; ++i)
        {
            size_t length = std::strlen(keys[i]);
            Slot& slot = m_slots[free(keys[i], length)];
            slot.key = keys[i];
            slot.length = length;
        }
    }
    template <size_t N> explicit KeySet(const char* const (&keys)[N]) : KeySet(keys, N) {}

    // A name may hold any byte, NUL included; it is a key when all its bytes are the key's.
    bool contains(const char* name, size_t length) const
    {
        if (length == 0)
        {
            return false;
        }
        for (size_t at = hash(name, length);; at = next(at))
        {
            const Slot& slot = m_slots[at];
            if (!slot.key)
            {
                return false;
            }
            if (slot.length == length && std::memcmp(slot.key, name, length) == 0)
            {
                return true;
            }
        }
    }

  private:
    struct Slot
    {
        const char* key = nullptr;
        size_t length = 0;
    };

    // A power of two at least twice the keys, so that a probe soon meets an empty slot.
    static size_t slotCount(size_t count)
    {
        size_t slots = 8;
        while (slots < 2 * count)
        {
            slots *= 2;
        }
        return slots;
    }

    size_t hash(const char* name, size_t length) const
    {
        auto byte = [name](size_t i)
        { return static_cast<size_t>(static_cast<unsigned char>(name[i])); };
        return (length * 31 + byte(0) * 7 + byte(length - 1)) & (m_slots.size() - 1);
    }

    size_t next(size_t at) const { return (at + 1) & (m_slots.size() - 1); }

    size_t free(const char* key, size_t length) const
    {
        size_t at = hash(key, length);
        while (m_slots[at].key)
        {
            at = next(at);
        }
        return at;
    }

    std::vector<Slot> m_slots;
};
} // namespace halvex
