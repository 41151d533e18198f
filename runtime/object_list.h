// runtime/object_list.h - the object list that every variable-length
// collection of the designer uses: a doubly linked list of elements held by
// value, with a current position and three anchors (first, middle, last).
//
// Access by index walks from the nearest of the four known nodes (current,
// first, middle at size()/2, last at size()-1), so sequential passes step one
// node from the current one and random access walks at most a quarter of the
// list.  The position is part of the list: at(), first(), next(), insert()
// and append() move it, so two loops over one list disturb each other.  Range
// iteration (begin/end) leaves the position alone.
//
// Ownership follows the element type: a list of std::unique_ptr owns its
// targets and frees them when an element is removed or the list is cleared
// or destroyed; a list of plain pointers borrows them.  take() hands an
// element (and so its target) back to the caller instead of destroying it.
//
// Also here: find_name and find_name_prefix over NULL-terminated arrays of
// names, the lookups that the name tables and dialogs use.
#pragma once

#include <cstddef>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace runtime {

// The node an index lookup started from.
enum class Anchor { current, first, middle, last };

template <class T>
class ObjectList {
    struct Node {
        T data;
        Node* next = nullptr;
        Node* prev = nullptr;
    };

public:
    // How the last index lookup reached its node: which anchor it started
    // from and how many links it followed.
    struct Lookup {
        Anchor from = Anchor::current;
        std::size_t steps = 0;
    };

    ObjectList() = default;
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    ObjectList(ObjectList&& other) noexcept { steal(other); }
    ObjectList& operator=(ObjectList&& other) noexcept
    {
        if (this != &other) {
            clear();
            steal(other);
        }
        return *this;
    }
    ~ObjectList() { clear(); }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Index of the current element; 0 in an empty list.
    std::size_t current_index() const { return current_index_; }
    // The current element, or nullptr in an empty list.
    T* current() { return current_ ? &current_->data : nullptr; }
    const T* current() const { return current_ ? &current_->data : nullptr; }

    // The element an anchor points at (nullptr in an empty list); does not
    // move the position.
    const T* anchor(Anchor which) const
    {
        const Node* node = anchor_node(which);
        return node ? &node->data : nullptr;
    }

    Lookup last_lookup() const { return last_lookup_; }

    // Adds an element after the last one; it becomes current.  Answers the
    // stored element, or nullptr when memory runs out (the list and the
    // argument are then unchanged).
    T* append(const T& value) { return append_node(make_node(value)); }
    T* append(T&& value) { return append_node(make_node(std::move(value))); }

    // Adds an element before the one at index (index == size() appends); it
    // becomes current at index.  nullptr when index > size() or memory runs
    // out, with the list and the argument unchanged.
    T* insert(std::size_t index, const T& value)
    {
        return index > count_ ? nullptr : insert_node(index, make_node(value));
    }
    T* insert(std::size_t index, T&& value)
    {
        return index > count_ ? nullptr
                              : insert_node(index, make_node(std::move(value)));
    }

    // The element at index, which becomes current; nullptr when out of range.
    T* at(std::size_t index)
    {
        if (index >= count_)
            return nullptr;
        return &seek(index)->data;
    }

    // Element 0, which becomes current; nullptr for an empty list.
    T* first()
    {
        if (!first_)
            return nullptr;
        current_ = first_;
        current_index_ = 0;
        return &current_->data;
    }

    // The element after the current one, which becomes current; nullptr with
    // the position unchanged when the current element is the last one.
    T* next()
    {
        if (!current_ || !current_->next)
            return nullptr;
        current_ = current_->next;
        ++current_index_;
        return &current_->data;
    }

    // Takes the element at index out of the list and destroys it (a
    // unique_ptr element frees its target).  false when out of range.
    bool remove(std::size_t index)
    {
        if (index >= count_)
            return false;
        delete unlink(index);
        return true;
    }

    // Takes the element at index out of the list and hands it back, so a
    // target is not freed; std::nullopt when out of range.
    std::optional<T> take(std::size_t index)
    {
        if (index >= count_)
            return std::nullopt;
        Node* node = unlink(index);
        std::optional<T> value(std::move(node->data));
        delete node;
        return value;
    }

    // Stable sort.  compare(a, b) answers a value below zero (an int, or a
    // std::*_ordering) when a must come before b; elements that compare
    // equal keep their order.  Afterwards the first element is current.
    template <class Compare>
    void sort(Compare compare)
    {
        static_assert(!std::is_same_v<std::invoke_result_t<Compare&, const T&, const T&>, bool>,
                      "compare answers a three-way result (negative: a first), not a bool");
        if (count_ == 0)
            return;
        first_ = merge_sort(first_, compare);
        first_->prev = nullptr;
        Node* node = first_;
        for (std::size_t i = 0;; ++i) {
            if (i == count_ / 2)
                middle_ = node;
            if (!node->next)
                break;
            node = node->next;
        }
        last_ = node;
        current_ = first_;
        current_index_ = 0;
    }

    // Destroys every element (unique_ptr elements free their targets).
    void clear()
    {
        for (Node* node = first_; node;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        first_ = middle_ = last_ = current_ = nullptr;
        count_ = 0;
        current_index_ = 0;
    }

    // Checks every invariant: the links form one chain from first to last
    // and each anchor sits at its index.  For tests.
    bool verify() const
    {
        if (count_ == 0)
            return !first_ && !middle_ && !last_ && !current_ && current_index_ == 0;
        if (!first_ || first_->prev || !last_ || last_->next || current_index_ >= count_)
            return false;
        const Node* prev = nullptr;
        const Node* node = first_;
        for (std::size_t i = 0; i < count_; ++i) {
            if (!node || node->prev != prev)
                return false;
            if ((i == count_ / 2) != (node == middle_) ||
                (i == current_index_) != (node == current_) ||
                (i == count_ - 1) != (node == last_))
                return false;
            prev = node;
            node = node->next;
        }
        return node == nullptr;
    }

    // Forward iteration that leaves the position alone.
    template <class Value, class NodePtr>
    class basic_iterator {
    public:
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        basic_iterator() = default;
        explicit basic_iterator(NodePtr node) : node_(node) {}
        Value& operator*() const { return node_->data; }
        Value* operator->() const { return &node_->data; }
        basic_iterator& operator++()
        {
            node_ = node_->next;
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator old = *this;
            node_ = node_->next;
            return old;
        }
        bool operator==(const basic_iterator&) const = default;

    private:
        NodePtr node_ = nullptr;
    };
    using iterator = basic_iterator<T, Node*>;
    using const_iterator = basic_iterator<const T, const Node*>;

    iterator begin() { return iterator(first_); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(first_); }
    const_iterator end() const { return const_iterator(); }

private:
    template <class U>
    static Node* make_node(U&& value)
    {
        // The element is constructed only once the node's memory exists, so
        // a failed allocation leaves the caller's value untouched.
        return new (std::nothrow) Node{std::forward<U>(value)};
    }

    T* append_node(Node* node)
    {
        if (!node)
            return nullptr;
        if (!last_) {
            first_ = middle_ = node;
        } else {
            node->prev = last_;
            last_->next = node;
            if (count_ % 2 == 1)
                middle_ = middle_->next;
        }
        last_ = node;
        current_ = node;
        current_index_ = count_;
        ++count_;
        return &node->data;
    }

    T* insert_node(std::size_t index, Node* node)
    {
        if (!node)
            return nullptr;
        if (index == count_)
            return append_node(node);
        Node* at = seek(index);
        node->next = at;
        node->prev = at->prev;
        if (at->prev)
            at->prev->next = node;
        else
            first_ = node;
        at->prev = node;
        current_ = node;
        current_index_ = index;
        // The middle anchor stays on node count/2: inserting before it shifts
        // it one place on, inserting after it leaves it where it was.
        if (index > count_ / 2 && count_ % 2 == 1)
            middle_ = middle_->next;
        else if (index <= count_ / 2 && count_ % 2 == 0)
            middle_ = middle_->prev;
        ++count_;
        return &node->data;
    }

    // Finds node i (i < count_) from the nearest known node and makes it
    // current.  Ties go to the earlier candidate: current, first, middle,
    // last.
    Node* seek(std::size_t i)
    {
        Node* node = locate(i);
        current_ = node;
        current_index_ = i;
        return node;
    }

    Node* locate(std::size_t i)
    {
        const std::size_t mid = count_ / 2;
        const std::size_t d_cur = current_index_ > i ? current_index_ - i : i - current_index_;
        const std::size_t d_first = i;
        const std::size_t d_mid = mid > i ? mid - i : i - mid;
        const std::size_t d_last = count_ - i - 1;

        if (d_cur <= d_first && d_cur <= d_mid && d_cur <= d_last)
            return walk(Anchor::current, current_, d_cur, current_index_ < i);
        if (d_first <= d_mid && d_first <= d_last)
            return walk(Anchor::first, first_, d_first, true);
        if (d_mid <= d_last)
            return walk(Anchor::middle, middle_, d_mid, mid < i);
        return walk(Anchor::last, last_, d_last, false);
    }

    Node* walk(Anchor from, Node* node, std::size_t steps, bool forward)
    {
        last_lookup_ = {from, steps};
        for (std::size_t s = 0; s < steps; ++s)
            node = forward ? node->next : node->prev;
        return node;
    }

    // Unhooks node index from the chain and moves every anchor off it.
    Node* unlink(std::size_t index)
    {
        const std::size_t old_count = count_;
        const std::size_t old_mid = old_count / 2;
        Node* node = locate(index);

        if (node->prev)
            node->prev->next = node->next;
        if (node->next)
            node->next->prev = node->prev;
        if (node == first_)
            first_ = node->next;
        if (node == last_)
            last_ = node->prev;

        // The current element keeps its place; when it is the one removed,
        // the following element (or, at the end, the preceding one) takes over.
        if (index < current_index_) {
            --current_index_;
        } else if (node == current_) {
            if (node->next) {
                current_ = node->next;
            } else {
                current_ = node->prev;
                current_index_ = current_ ? index - 1 : 0;
            }
        }

        // Re-anchor the middle on node (count-1)/2 by one step from where the
        // old middle ended up.
        if (old_count == 1) {
            middle_ = nullptr;
        } else {
            const std::size_t new_mid = (old_count - 1) / 2;
            Node* mid = middle_;
            std::size_t mid_index = old_mid;
            if (index < old_mid) {
                mid_index = old_mid - 1;
            } else if (index == old_mid) {
                mid = node->next;  // now at old_mid
                if (!mid) {
                    mid = node->prev;
                    mid_index = old_mid - 1;
                }
            }
            if (mid_index < new_mid)
                mid = mid->next;
            else if (mid_index > new_mid)
                mid = mid->prev;
            middle_ = mid;
        }

        --count_;
        node->next = node->prev = nullptr;
        return node;
    }

    template <class Compare>
    static Node* merge_sort(Node* head, Compare& compare)
    {
        if (!head->next)
            return head;
        // The slow pointer stops on the last node of the first half.
        Node* slow = head;
        Node* fast = head->next;
        while (fast && fast->next) {
            slow = slow->next;
            fast = fast->next->next;
        }
        Node* second = slow->next;
        slow->next = nullptr;
        return merge(merge_sort(head, compare), merge_sort(second, compare), compare);
    }

    template <class Compare>
    static Node* merge(Node* a, Node* b, Compare& compare)
    {
        Node* head = nullptr;
        Node* tail = nullptr;
        auto link = [&](Node* node) {
            node->prev = tail;
            if (tail)
                tail->next = node;
            else
                head = node;
            tail = node;
        };
        while (a && b) {
            // The second half goes first only when strictly before: stable.
            if (compare(std::as_const(b->data), std::as_const(a->data)) < 0) {
                Node* node = b;
                b = b->next;
                link(node);
            } else {
                Node* node = a;
                a = a->next;
                link(node);
            }
        }
        for (Node* rest = a ? a : b; rest;) {
            Node* node = rest;
            rest = rest->next;
            link(node);
        }
        tail->next = nullptr;
        return head;
    }

    const Node* anchor_node(Anchor which) const
    {
        switch (which) {
        case Anchor::current: return current_;
        case Anchor::first: return first_;
        case Anchor::middle: return middle_;
        case Anchor::last: return last_;
        }
        return nullptr;
    }

    void steal(ObjectList& other) noexcept
    {
        count_ = std::exchange(other.count_, 0);
        current_index_ = std::exchange(other.current_index_, 0);
        current_ = std::exchange(other.current_, nullptr);
        first_ = std::exchange(other.first_, nullptr);
        middle_ = std::exchange(other.middle_, nullptr);
        last_ = std::exchange(other.last_, nullptr);
        last_lookup_ = other.last_lookup_;
    }

    std::size_t count_ = 0;          // number of elements
    std::size_t current_index_ = 0;  // index of current_
    Node* current_ = nullptr;        // the current node; nullptr when empty
    Node* first_ = nullptr;          // node 0
    Node* middle_ = nullptr;         // node count_/2
    Node* last_ = nullptr;           // node count_-1
    Lookup last_lookup_;             // how the latest index lookup walked
};

// Index of the first name equal to text, -1 when none.  names is an array
// of names ending with a NULL entry.
int find_name(std::string_view text, const char* const* names);

// Index of the first name that text begins with, -1 when none.
int find_name_prefix(std::string_view text, const char* const* names);

}  // namespace runtime
