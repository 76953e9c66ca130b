// Hash containers keyed by unsigned integers (pointers, or small values
// widened): CMap (key to value) and CHashTable (a set of keys).
//
// Slot table: hash-size primary slots followed by overflow groups of four
// slots. A slot is empty (0), holds an entry (a node pointer, bit 0 clear) or
// links to an overflow group (2 x slot index + 1). A key's chain starts at
// slot key mod hash size, runs through a group's slots in order and follows
// the link in a group's last slot. The overflow area holds at most half the
// hash size rounded up to whole groups; when an insertion would need more the
// table is rebuilt with the next hash size.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "OxObj/Memory.h"

namespace OxObj {

// The first hash size (from the library's table of 27 primes, 31 to
// 1610612741) greater than n; n at or above the last one is an internal error.
int UpperPrimeNumber(int n);

// Reports Get of an absent key.
void HashKeyNotFoundError();

namespace HashDetail {

template <class TKey>
std::uintptr_t KeyValue(const TKey& key) {
    if constexpr (std::is_pointer_v<TKey>) {
        return reinterpret_cast<std::uintptr_t>(key);
    } else {
        return static_cast<std::uintptr_t>(key);
    }
}

// The slot table and node pool shared by both containers. TNode begins with
// its key; nodes are at least pointer-aligned, so an entry slot has bit 0 clear.
template <class TNode>
class CHashSlots {
public:
    static constexpr int GroupSize = 4;
    static constexpr int FirstChunkBytes = 64;

    explicit CHashSlots(int sizeHint) : initialHashSize(UpperPrimeNumber(sizeHint > 1 ? sizeHint - 1 : 0)) {}
    CHashSlots(const CHashSlots&) = delete;
    CHashSlots& operator=(const CHashSlots&) = delete;
    ~CHashSlots() { FreeAll(); }

    int Count() const { return count; }
    int HashSize() const { return hashSize; }
    int InitialHashSize() const { return initialHashSize; }
    int OverflowSlotsUsed() const { return overflowUsed; }
    int SlotCount() const { return hashSize + overflowUsed; }

    // The slot that holds key's entry; -1 when absent.
    int FindSlot(std::uintptr_t key) const {
        if (hashSize == 0) {
            return -1;
        }
        int index = static_cast<int>(key % static_cast<std::uintptr_t>(hashSize));
        int groupEnd = index + 1; // the primary slot is a chain of one
        for (;;) {
            std::uintptr_t slot = slots[index];
            if (IsLink(slot)) {
                index = static_cast<int>(slot >> 1);
                groupEnd = index + GroupSize;
                continue;
            }
            if (slot != 0 && NodeOf(slot)->key == key) {
                return index;
            }
            if (++index == groupEnd) {
                return -1;
            }
        }
    }

    TNode* NodeAt(int slotIndex) const {
        std::uintptr_t slot = slots[slotIndex];
        return slot == 0 || IsLink(slot) ? nullptr : NodeOf(slot);
    }

    // Index of the first entry slot at or after index; -1 when none.
    int NextEntry(int index) const {
        for (int i = index < 0 ? 0 : index; i < SlotCount(); i++) {
            if (slots[i] != 0 && !IsLink(slots[i])) {
                return i;
            }
        }
        return -1;
    }

    // A node from the pool for a key that is not present; the caller
    // constructs the rest and hands it to Commit.
    TNode* NewNode(std::uintptr_t key) {
        TNode* node = AllocNode();
        node->key = key;
        return node;
    }

    // Places a node made by NewNode, growing the table when the overflow area is full.
    void Commit(TNode* node) {
        try {
            if (hashSize == 0) {
                Resize(initialHashSize);
            }
            while (!Place(node)) {
                Resize(UpperPrimeNumber(hashSize));
            }
        } catch (...) {
            node->~TNode(); // out of memory: the table keeps its entries
            FreeNode(node);
            throw;
        }
        count++;
    }

    // Returns a node that was never committed to the pool.
    void Discard(TNode* node) { FreeNode(node); }

    // Destroys the slot's node, returns it to the pool and empties the slot.
    void RemoveAt(int slotIndex) {
        TNode* node = NodeOf(slots[slotIndex]);
        slots[slotIndex] = 0;
        node->~TNode();
        FreeNode(node);
        count--;
    }

    // Removes key's entry; true when there was one.
    bool Remove(std::uintptr_t key) {
        int index = FindSlot(key);
        if (index < 0) {
            return false;
        }
        RemoveAt(index);
        return true;
    }

    // Destroys every node, frees the table and the pool.
    void FreeAll() {
        for (int i = 0; i < SlotCount(); i++) {
            if (slots[i] != 0 && !IsLink(slots[i])) {
                NodeOf(slots[i])->~TNode();
            }
        }
        doFree(slots);
        slots = nullptr;
        hashSize = 0;
        overflowUsed = 0;
        overflowLimit = 0;
        count = 0;
        while (chunks != nullptr) {
            CChunk* next = chunks->next;
            doFree(chunks);
            chunks = next;
        }
        freeNodes = nullptr;
        chunkCapacity = 0;
        chunkUsed = 0;
        nextChunkBytes = FirstChunkBytes;
    }

private:
    struct CChunk {
        CChunk* next;
    };
    union CFreeNode {
        CFreeNode* next;
        alignas(TNode) unsigned char storage[sizeof(TNode)];
    };
    static constexpr size_t ChunkHeaderSize =
            (sizeof(CChunk) + alignof(CFreeNode) - 1) / alignof(CFreeNode) * alignof(CFreeNode);

    static bool IsLink(std::uintptr_t slot) { return (slot & 1u) != 0; }
    static TNode* NodeOf(std::uintptr_t slot) { return reinterpret_cast<TNode*>(slot); }
    static std::uintptr_t LinkTo(int index) { return 2 * static_cast<std::uintptr_t>(index) + 1; }

    // Inserts into the key's chain: the first empty slot, else a new group of
    // four holding the chain's last entry and the new one, the old slot
    // becoming the link. False when the overflow area is full.
    bool Place(TNode* node) {
        int index = static_cast<int>(node->key % static_cast<std::uintptr_t>(hashSize));
        int groupEnd = index + 1;
        int lastSlot = index;
        for (;;) {
            std::uintptr_t slot = slots[index];
            if (IsLink(slot)) {
                index = static_cast<int>(slot >> 1);
                groupEnd = index + GroupSize;
                continue;
            }
            if (slot == 0) {
                slots[index] = reinterpret_cast<std::uintptr_t>(node);
                return true;
            }
            lastSlot = index;
            if (++index == groupEnd) {
                break;
            }
        }
        if (overflowUsed + GroupSize > overflowLimit) {
            return false;
        }
        int group = hashSize + overflowUsed;
        overflowUsed += GroupSize;
        slots[group] = slots[lastSlot];
        slots[group + 1] = reinterpret_cast<std::uintptr_t>(node);
        slots[lastSlot] = LinkTo(group);
        return true;
    }

    // Rebuilds the table with a new hash size, keeping every node; a size
    // whose overflow area cannot take the chains is passed over for the next.
    // When memory runs out the old table stays as it was.
    void Resize(int newHashSize) {
        std::uintptr_t* oldSlots = slots;
        int oldHashSize = hashSize;
        int oldLimit = overflowLimit;
        int oldUsed = overflowUsed;
        int oldSlotCount = SlotCount();
        TNode** nodes =
                count > 0 ? static_cast<TNode**>(doAlloc(sizeof(TNode*) * static_cast<size_t>(count))) : nullptr;
        int gathered = 0;
        for (int i = 0; i < oldSlotCount; i++) {
            if (oldSlots[i] != 0 && !IsLink(oldSlots[i])) {
                nodes[gathered++] = NodeOf(oldSlots[i]);
            }
        }
        for (;;) {
            int limit = ((newHashSize + 1) / 2 + GroupSize - 1) / GroupSize * GroupSize;
            size_t slotTotal = static_cast<size_t>(newHashSize) + static_cast<size_t>(limit);
            std::uintptr_t* newSlots;
            try {
                newSlots = static_cast<std::uintptr_t*>(doAlloc(sizeof(std::uintptr_t) * slotTotal));
            } catch (...) {
                slots = oldSlots;
                hashSize = oldHashSize;
                overflowLimit = oldLimit;
                overflowUsed = oldUsed;
                doFree(nodes);
                throw;
            }
            for (size_t i = 0; i < slotTotal; i++) {
                newSlots[i] = 0;
            }
            slots = newSlots;
            hashSize = newHashSize;
            overflowLimit = limit;
            overflowUsed = 0;
            bool placed = true;
            for (int i = 0; i < gathered && placed; i++) {
                placed = Place(nodes[i]);
            }
            if (placed) {
                break;
            }
            doFree(newSlots);
            newHashSize = UpperPrimeNumber(newHashSize);
        }
        doFree(oldSlots);
        doFree(nodes);
    }

    TNode* AllocNode() {
        if (freeNodes != nullptr) {
            CFreeNode* node = freeNodes;
            freeNodes = node->next;
            return reinterpret_cast<TNode*>(node);
        }
        if (chunkUsed == chunkCapacity) {
            int perChunk = static_cast<int>(nextChunkBytes / sizeof(CFreeNode));
            if (perChunk < 1) {
                perChunk = 1;
            }
            CChunk* chunk = static_cast<CChunk*>(doAlloc(ChunkHeaderSize + sizeof(CFreeNode) * perChunk));
            chunk->next = chunks;
            chunks = chunk;
            chunkCapacity = perChunk;
            chunkUsed = 0;
            nextChunkBytes *= 2;
        }
        auto* base = reinterpret_cast<unsigned char*>(chunks) + ChunkHeaderSize;
        return reinterpret_cast<TNode*>(base + sizeof(CFreeNode) * chunkUsed++);
    }

    void FreeNode(TNode* node) {
        auto* freed = reinterpret_cast<CFreeNode*>(node);
        freed->next = freeNodes;
        freeNodes = freed;
    }

    int count = 0;
    std::uintptr_t* slots = nullptr;
    int hashSize = 0;
    int initialHashSize;
    int overflowUsed = 0;
    int overflowLimit = 0;
    CChunk* chunks = nullptr;
    CFreeNode* freeNodes = nullptr;
    int chunkCapacity = 0;
    int chunkUsed = 0;
    size_t nextChunkBytes = FirstChunkBytes;
};

} // namespace HashDetail

// A hash map from keys (pointers or unsigned integers) to values.
template <class TKey, class TValue>
class CMap {
public:
    // sizeHint: the number of entries expected (the initial hash size is
    // UpperPrimeNumber(sizeHint - 1)); the table is made on the first insertion.
    explicit CMap(int sizeHint = 31) : table(sizeHint) {}

    int Count() const { return table.Count(); }
    bool IsEmpty() const { return table.Count() == 0; }
    int HashSize() const { return table.HashSize(); }

    // Adds an entry, or replaces the value of a present key.
    void Add(const TKey& key, const TValue& value) {
        std::uintptr_t k = HashDetail::KeyValue(key);
        int slot = table.FindSlot(k);
        if (slot >= 0) {
            table.NodeAt(slot)->value = value;
            return;
        }
        CStoredNode* node = table.NewNode(k);
        try {
            new (&node->value) TValue(value);
        } catch (...) {
            table.Discard(node);
            throw;
        }
        table.Commit(node);
    }
    void Insert(const TKey& key, const TValue& value) { Add(key, value); }

    // Index of the key's entry (for ValueAt); -1 when absent.
    int FindIndex(const TKey& key) const { return table.FindSlot(HashDetail::KeyValue(key)); }
    bool Has(const TKey& key) const { return FindIndex(key) >= 0; }
    TValue& ValueAt(int index) { return table.NodeAt(index)->value; }
    const TValue& ValueAt(int index) const { return table.NodeAt(index)->value; }
    TKey KeyAt(int index) const { return KeyOf(table.NodeAt(index)->key); }

    // The key's value; an absent key is an internal error.
    TValue& Get(const TKey& key) {
        int index = FindIndex(key);
        if (index < 0) {
            HashKeyNotFoundError();
            if constexpr (std::is_default_constructible_v<TValue>) {
                static TValue missing{}; // where the error could not be thrown
                missing = TValue{};
                return missing;
            }
        }
        return ValueAt(index);
    }
    const TValue& Get(const TKey& key) const { return const_cast<CMap*>(this)->Get(key); }

    // Copies the key's value into value; false when absent.
    bool Lookup(const TKey& key, TValue& value) const {
        int index = FindIndex(key);
        if (index < 0) {
            return false;
        }
        value = ValueAt(index);
        return true;
    }

    // True when an entry was removed; its node goes back to the pool.
    bool Remove(const TKey& key) { return table.Remove(HashDetail::KeyValue(key)); }

    void RemoveAll() { table.FreeAll(); }

    // Walking the entries: FirstIndex, then NextIndex until -1.
    int FirstIndex() const { return table.NextEntry(0); }
    int NextIndex(int index) const { return table.NextEntry(index + 1); }

    int OverflowSlotsUsed() const { return table.OverflowSlotsUsed(); }

private:
    struct CStoredNode {
        std::uintptr_t key;
        union {
            TValue value;
        };
        CStoredNode() {}
        ~CStoredNode() { value.~TValue(); }
    };

    static TKey KeyOf(std::uintptr_t key) {
        if constexpr (std::is_pointer_v<TKey>) {
            return reinterpret_cast<TKey>(key);
        } else {
            return static_cast<TKey>(key);
        }
    }

    HashDetail::CHashSlots<CStoredNode> table;
};

// A hash set of keys (pointers or unsigned integers).
template <class TKey>
class CHashTable {
public:
    explicit CHashTable(int sizeHint = 31) : table(sizeHint) {}

    int Count() const { return table.Count(); }
    bool IsEmpty() const { return table.Count() == 0; }
    int HashSize() const { return table.HashSize(); }

    // Adds a key; true when it was not present.
    bool Insert(const TKey& key) {
        std::uintptr_t k = HashDetail::KeyValue(key);
        if (table.FindSlot(k) >= 0) {
            return false;
        }
        table.Commit(table.NewNode(k));
        return true;
    }
    bool Add(const TKey& key) { return Insert(key); }
    bool Has(const TKey& key) const { return table.FindSlot(HashDetail::KeyValue(key)) >= 0; }
    int FindIndex(const TKey& key) const { return table.FindSlot(HashDetail::KeyValue(key)); }

    bool Remove(const TKey& key) { return table.Remove(HashDetail::KeyValue(key)); }

    void RemoveAll() { table.FreeAll(); }
    int OverflowSlotsUsed() const { return table.OverflowSlotsUsed(); }

private:
    struct CStoredNode {
        std::uintptr_t key;
    };

    HashDetail::CHashSlots<CStoredNode> table;
};

} // namespace OxObj
