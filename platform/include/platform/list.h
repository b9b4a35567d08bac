#pragma once
// Ordered object list with reference-counted elements.
// A walk (range-for) visits elements in insertion order and goes on correctly
// when the element being visited, or any other, is removed during the walk;
// elements appended during a walk are visited too.
#include <cstddef>
#include <memory>
#include <vector>

namespace plat {

template <class T>
class TList {
    struct Node {
        std::shared_ptr<T> value;
        std::shared_ptr<Node> next;
        Node* prev = nullptr;
        bool removed = false;

        Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        // Frees a chain of nodes owned only through `next` in a loop, not by
        // recursion, so that long chains of removed nodes cannot overflow the stack.
        ~Node() {
            std::shared_ptr<Node> n = std::move(next);
            while (n && n.use_count() == 1) {
                std::shared_ptr<Node> after = std::move(n->next);
                n = std::move(after);
            }
        }
    };

public:
    using Ptr = std::shared_ptr<T>;

    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() { Clear(); }

    void AddLast(Ptr v) {
        auto n = std::make_shared<Node>();
        n->value = std::move(v);
        n->prev = tail_;
        if (tail_) tail_->next = n; else head_ = n;
        tail_ = n.get();
        ++count_;
        // A walk standing on a removed former tail goes on with the new element.
        for (auto& w : dangling_)
            if (auto d = w.lock()) d->next = n;
        dangling_.clear();
    }

    // Removes that very object (its first occurrence); not in the list: no-op.
    bool Remove(const T* v) {
        for (Node* n = head_.get(); n; n = n->next.get())
            if (n->value.get() == v) { Unlink(n); return true; }
        return false;
    }
    bool Remove(const Ptr& v) { return Remove(v.get()); }

    bool Contains(const T* v) const {
        for (Node* n = head_.get(); n; n = n->next.get())
            if (n->value.get() == v) return true;
        return false;
    }

    void Clear() {
        // Iterative so that long lists never recurse in destructors.
        while (head_) Unlink(head_.get());
    }

    std::size_t Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    Ptr First() const { return head_ ? head_->value : nullptr; }
    Ptr Last() const { return tail_ ? tail_->value : nullptr; }

    class iterator {
    public:
        iterator() = default;
        explicit iterator(std::shared_ptr<Node> n) : node_(std::move(n)) { Skip(); }
        Ptr operator*() const { return node_->value; }
        iterator& operator++() {
            node_ = node_->next;
            Skip();
            return *this;
        }
        bool operator!=(const iterator& o) const { return node_ != o.node_; }
        bool operator==(const iterator& o) const { return node_ == o.node_; }

    private:
        void Skip() { while (node_ && node_->removed) node_ = node_->next; }
        std::shared_ptr<Node> node_;
    };

    iterator begin() const { return iterator(head_); }
    iterator end() const { return iterator(); }

private:
    void Unlink(Node* n) {
        std::shared_ptr<Node> keep = n->prev ? n->prev->next : head_;
        // The value is released only when the links are consistent again,
        // since its destructor may use this list.
        Ptr dropped = std::move(n->value);
        n->removed = true;
        Node* p = n->prev;
        if (p) p->next = n->next; else head_ = n->next;
        if (n->next) {
            n->next->prev = p;
        } else {
            tail_ = p;
            // Only a walk can still hold n; remember it to link later appends.
            if (dangling_.size() >= 2 * live_dangling_ + 8) {
                std::erase_if(dangling_, [](const std::weak_ptr<Node>& w) { return w.expired(); });
                live_dangling_ = dangling_.size();
            }
            dangling_.push_back(keep);
        }
        // n->next stays so that a walk standing on n goes on with its successor.
        --count_;
    }

    std::shared_ptr<Node> head_;
    Node* tail_ = nullptr;
    std::size_t count_ = 0;
    // Removed former tails, still held by a walk, whose successor is yet unknown.
    std::vector<std::weak_ptr<Node>> dangling_;
    std::size_t live_dangling_ = 0;
};

}  // namespace plat
