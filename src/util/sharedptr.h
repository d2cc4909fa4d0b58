/*
 * Implements a reference-counted pointer whose copies all point at one heap Shared block holding
 * the object and a plain int32_t count. Copies increment the count, moves hand the block over
 * untouched, and the copy whose release brings the count to zero runs the Deleter on the object
 * and frees the block.
 */
#pragma once
#include <cstdint>
#include <utility>

namespace QV::util {

template <class T>
struct DefaultDeleter {
    void operator()(T* p) const { delete p; }
};

// A small reference-counted pointer: one shared part holding the object and a
// count; the deleter runs when the last copy goes.
template <class T, class Deleter = DefaultDeleter<T>>
class SharedPtr {
    struct Shared {
        T* object;
        int32_t count;
    };

public:
    SharedPtr() = default;
    // A null object gets no block, so useCount is 0 and the pointer tests false.
    explicit SharedPtr(T* object)
        : shared_(object ? new Shared{object, 1} : nullptr)
    {
    }
    SharedPtr(const SharedPtr& other)
        : shared_(other.shared_)
    {
        if (shared_)
            ++shared_->count;
    }
    // The count is unchanged: the block changes owner and the source is left empty.
    SharedPtr(SharedPtr&& other) noexcept
        : shared_(std::exchange(other.shared_, nullptr))
    {
    }
    // Taking the argument by value serves both copy and move assignment: the old block ends up in
    // `other` and is released when it goes out of scope, so self-assignment stays balanced.
    SharedPtr& operator=(SharedPtr other) noexcept
    {
        std::swap(shared_, other.shared_);
        return *this;
    }
    ~SharedPtr() { release(); }

    // The temporary receives the old block and releases it in its destructor.
    void reset() { SharedPtr().swap(*this); }
    void swap(SharedPtr& other) noexcept { std::swap(shared_, other.shared_); }

    T* get() const { return shared_ ? shared_->object : nullptr; }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    int32_t useCount() const { return shared_ ? shared_->count : 0; }

private:
    void release()
    {
        // With two copies, the first release drops the count from 2 to 1 and the second from 1 to
        // 0, which deletes.
        if (shared_ && --shared_->count == 0) {
            // A fresh Deleter is built for each deletion, so it must be default-constructible.
            Deleter()(shared_->object);
            delete shared_;
        }
        shared_ = nullptr;
    }

    Shared* shared_ = nullptr;
};

} // namespace QV::util
