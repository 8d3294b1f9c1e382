// Memory for the few big blocks a full table needs (the line records, the
// characters the undo history keeps, the blocks of wide texts): mapped on its own in runs aligned to
// 2 MB that the system may back with large pages, so that a full table
// costs a handful of page faults rather than thousands of small ones.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace tarnwick {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// A run of at least bytes, aligned to kLargePage; throws std::bad_alloc.
void* MapLarge(std::size_t bytes);
// Gives back a run MapLarge gave for the same bytes.
void UnmapLarge(void* run, std::size_t bytes) noexcept;
// The memory a run MapLarge gave for the bytes holds once they are all
// written: its large pages whole, the rest in small pages.
std::size_t MappedBytes(std::size_t bytes);

// An allocator for containers that may grow to a full table's size: large
// requests go to MapLarge, the rest to the ordinary heap.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  static constexpr std::size_t kLeast = std::size_t{1} << 20;  // bytes worth a run of their own
  // The memory an allocation of n elements holds once they are all written.
  static std::size_t HeldBytes(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    return bytes >= kLeast ? MappedBytes(bytes) : bytes;
  }

  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}  // NOLINT: converts like std::allocator

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kLeast) return static_cast<T*>(MapLarge(bytes));
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kLeast) {
      UnmapLarge(p, bytes);
    } else {
      ::operator delete(p);
    }
  }
  // An element made without a value is left as it is (room to be written
  // over), so that growing by many costs no pass over them.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace tarnwick
