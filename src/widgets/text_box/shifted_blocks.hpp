#pragma once

// A long list of places in a text (line starts, a layout's snapshots), kept
// in order in blocks of a bounded size. An edit moves everything after it by
// its length: each block carries a shift added to its items when read, so
// the move changes one number per block, and cutting or joining the list
// splits or joins one block. No edit copies the list.
//
// `Shift` moves an item: Shift{}(item, by) returns it moved by `by` bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace hashgen {

template <class T, class Shift>
class ShiftedBlocks {
  public:
    static constexpr std::size_t kBlockItems = 2048;

    // Tests take small blocks, to have many block boundaries.
    explicit ShiftedBlocks(std::size_t block_items = kBlockItems)
        : block_items_(std::max<std::size_t>(block_items, 2)) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t block_count() const { return blocks_.size(); }

    T operator[](std::size_t index) const {
        const std::size_t block = block_of(index);
        return read(blocks_[block], index - first_of(block));
    }
    T front() const { return read(blocks_.front(), 0); }
    T back() const { return read(blocks_.back(), blocks_.back().items.size() - 1); }

    void set(std::size_t index, const T& item) {
        const std::size_t block = block_of(index);
        Block& b = blocks_[block];
        b.items[index - first_of(block)] = Shift{}(item, -b.shift);
    }
    // Calls `change(item)` on items [first, last), in place.
    template <class F>
    void change(std::size_t first, std::size_t last, F change) {
        while (first < last) {
            const std::size_t block = block_of(first);
            Block& b = blocks_[block];
            const std::size_t base = first_of(block);
            const std::size_t end = std::min(ends_[block], last);
            for (std::size_t i = first; i < end; ++i) {
                T item = read(b, i - base);
                change(item);
                b.items[i - base] = Shift{}(item, -b.shift);
            }
            first = end;
        }
    }

    void clear() {
        blocks_.clear();
        ends_.clear();
        size_ = 0;
    }

    void push_back(const T& item) {
        if (blocks_.empty() || blocks_.back().items.size() >= block_items_) {
            blocks_.emplace_back();
            blocks_.back().items.reserve(block_items_);
            ends_.push_back(size_);
        }
        Block& last = blocks_.back();
        last.items.push_back(Shift{}(item, -last.shift));
        ++ends_.back();
        ++size_;
    }

    // Moves every item by `by`.
    void shift(std::int64_t by) {
        for (Block& block : blocks_) {
            block.shift += by;
        }
    }
    // Moves the items from `first` on by `by`.
    void shift_from(std::size_t first, std::int64_t by) {
        if (first >= size_) {
            return;
        }
        std::size_t block = block_of(first);
        const std::size_t within = first - first_of(block);
        if (within > 0) {
            std::vector<T>& items = blocks_[block].items;
            for (std::size_t i = within; i < items.size(); ++i) {
                items[i] = Shift{}(items[i], by);
            }
            ++block;
        }
        for (; block < blocks_.size(); ++block) {
            blocks_[block].shift += by;
        }
    }

    // Moves the items from `first` on out into a list of their own.
    ShiftedBlocks split_off(std::size_t first) {
        ShiftedBlocks tail(block_items_);
        if (first >= size_) {
            return tail;
        }
        std::size_t block = block_of(first);
        const std::size_t within = first - first_of(block);
        if (within > 0) {
            Block& cut = blocks_[block];
            Block rest;
            rest.shift = cut.shift;
            rest.items.assign(cut.items.begin() + static_cast<std::ptrdiff_t>(within),
                              cut.items.end());
            cut.items.resize(within);
            tail.blocks_.push_back(std::move(rest));
            ++block;
        }
        std::move(blocks_.begin() + static_cast<std::ptrdiff_t>(block), blocks_.end(),
                  std::back_inserter(tail.blocks_));
        blocks_.resize(block);
        reindex();
        tail.reindex();
        return tail;
    }
    void truncate(std::size_t count) {
        if (count < size_) {
            split_off(count);
        }
    }
    void drop_front(std::size_t count) {
        if (count == 0) {
            return;
        }
        if (count >= size_) {
            clear();
            return;
        }
        *this = split_off(count);
    }

    // Moves `other`'s items after this list's (they must follow in order).
    void append(ShiftedBlocks&& other) {
        if (other.empty()) {
            return;
        }
        std::size_t from = 0;
        if (!blocks_.empty() &&
            blocks_.back().items.size() + other.blocks_.front().items.size() <= block_items_) {
            // Two short blocks meeting become one, so that cuts and joins
            // do not leave ever more short blocks.
            Block& last = blocks_.back();
            const Block& first = other.blocks_.front();
            for (const T& item : first.items) {
                last.items.push_back(Shift{}(item, first.shift - last.shift));
            }
            from = 1;
        }
        std::move(other.blocks_.begin() + static_cast<std::ptrdiff_t>(from), other.blocks_.end(),
                  std::back_inserter(blocks_));
        other.clear();
        reindex();
    }
    // Appends items [first, last) of `other`, copied.
    void append_copy(const ShiftedBlocks& other, std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            push_back(other[i]);
        }
    }

    // The first index in [first, last) whose item fails `pred` (the items
    // there must be partitioned by it), or `last`.
    template <class Pred>
    std::size_t partition_point(std::size_t first, std::size_t last, Pred pred) const {
        // Whole blocks first, by their last items, then within one block.
        while (first < last) {
            const std::size_t block = block_of(first);
            const std::size_t block_end = std::min(ends_[block], last);
            const Block& b = blocks_[block];
            const std::size_t base = first_of(block);
            if (pred(read(b, block_end - 1 - base))) {
                first = block_end;
                continue;
            }
            std::size_t low = first - base;
            std::size_t high = block_end - 1 - base;  // fails pred
            while (low < high) {
                const std::size_t mid = low + (high - low) / 2;
                if (pred(read(b, mid))) {
                    low = mid + 1;
                } else {
                    high = mid;
                }
            }
            return base + low;
        }
        return last;
    }
    template <class Pred>
    std::size_t partition_point(Pred pred) const {
        // Blocks by their last items, to skip to the block holding it.
        const auto block = static_cast<std::size_t>(
            std::partition_point(
                blocks_.begin(), blocks_.end(),
                [&](const Block& b) { return pred(read(b, b.items.size() - 1)); }) -
            blocks_.begin());
        return block == blocks_.size() ? size_ : partition_point(first_of(block), size_, pred);
    }

    template <class F>
    void for_each(F f) const {
        for (const Block& block : blocks_) {
            for (const T& item : block.items) {
                f(Shift{}(item, block.shift));
            }
        }
    }

    // Bytes held, for measuring.
    std::size_t capacity_bytes() const {
        std::size_t bytes = blocks_.capacity() * sizeof(Block) + ends_.capacity() * sizeof(size_t);
        for (const Block& block : blocks_) {
            bytes += block.items.capacity() * sizeof(T);
        }
        return bytes;
    }

  private:
    struct Block {
        std::int64_t shift = 0;
        std::vector<T> items;  // never empty in a list
    };

    static T read(const Block& block, std::size_t index) {
        return Shift{}(block.items[index], block.shift);
    }
    std::size_t block_of(std::size_t index) const {
        return static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), index) -
                                        ends_.begin());
    }
    std::size_t first_of(std::size_t block) const { return block == 0 ? 0 : ends_[block - 1]; }
    void reindex() {
        std::erase_if(blocks_, [](const Block& block) { return block.items.empty(); });
        ends_.resize(blocks_.size());
        size_ = 0;
        for (std::size_t block = 0; block < blocks_.size(); ++block) {
            size_ += blocks_[block].items.size();
            ends_[block] = size_;
        }
    }

    std::vector<Block> blocks_;
    std::vector<std::size_t> ends_;  // items in blocks up to and including each
    std::size_t size_ = 0;
    std::size_t block_items_;
};

// Byte offsets.
struct OffsetShift {
    std::size_t operator()(std::size_t offset, std::int64_t by) const {
        return offset + static_cast<std::size_t>(by);  // modular: a move back wraps back
    }
};
using Offsets = ShiftedBlocks<std::size_t, OffsetShift>;

}  // namespace hashgen
