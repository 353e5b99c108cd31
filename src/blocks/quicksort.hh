// The quicksort under Sort, for any array and order: the two-index partition
// that swaps from both ends, around the median of a few samples. It recurses
// into the smaller part and loops over the larger, so it never goes deeper
// than log2 of the length, and past 2 log2 n partitions on one path it
// finishes that part by heap sort, so no input costs more than a small
// multiple of n log2 n comparisons.
#pragma once

#include <cstddef>
#include <utility>

namespace vellux {

namespace quicksort_detail {

constexpr ptrdiff_t small_run = 16;  // runs this short are sorted by insertion

template <class T, class Less>
void insertion_sort(T* first, T* last, Less& less) {
  for (T* i = first + 1; i < last; ++i) {
    T item = std::move(*i);
    T* j = i;
    for (; j > first && less(item, *(j - 1)); --j) *j = std::move(*(j - 1));
    *j = std::move(item);
  }
}

template <class T, class Less>
void sift_down(T* heap, ptrdiff_t at, ptrdiff_t size, Less& less) {
  T item = std::move(heap[at]);
  for (;;) {
    ptrdiff_t child = 2 * at + 1;
    if (child >= size) break;
    if (child + 1 < size && less(heap[child], heap[child + 1])) ++child;
    if (!less(item, heap[child])) break;
    heap[at] = std::move(heap[child]);
    at = child;
  }
  heap[at] = std::move(item);
}

template <class T, class Less>
void heap_sort(T* first, T* last, Less& less) {
  const ptrdiff_t size = last - first;
  for (ptrdiff_t at = size / 2; at-- > 0;) sift_down(first, at, size, less);
  for (ptrdiff_t end = size - 1; end > 0; --end) {
    std::swap(first[0], first[end]);
    sift_down(first, 0, end, less);
  }
}

template <class T, class Less>
const T& median_of_three(const T& a, const T& b, const T& c, Less& less) {
  if (less(a, b)) return less(b, c) ? b : (less(a, c) ? c : a);
  return less(a, c) ? a : (less(b, c) ? c : b);
}

// The pivot: the middle element's median with the two ends, and in long
// runs the median of three such medians spread over the run, so that sorted,
// reversed and organ-pipe runs split near their middle.
template <class T, class Less>
T choose_pivot(T* first, T* last, Less& less) {
  const ptrdiff_t n = last - first, mid = n / 2;
  if (n < 128) return median_of_three(first[0], first[mid], first[n - 1], less);
  const ptrdiff_t s = n / 8;
  return median_of_three(median_of_three(first[0], first[s], first[2 * s], less),
                         median_of_three(first[mid - s], first[mid], first[mid + s], less),
                         median_of_three(first[n - 1 - 2 * s], first[n - 1 - s], first[n - 1], less), less);
}

inline int log2_floor(ptrdiff_t n) {
  int log = 0;
  while (n > 1) {
    n >>= 1;
    ++log;
  }
  return log;
}

template <class T, class Less>
void sort_run(T* first, T* last, int budget, int depth, int* deepest, Less& less) {
  if (deepest != nullptr && depth > *deepest) *deepest = depth;
  while (last - first > small_run) {
    if (budget-- == 0) {
      heap_sort(first, last, less);
      return;
    }
    const T pivot = choose_pivot(first, last, less);
    // Both scans stop at the pivot's value at the latest, so neither leaves
    // the run; afterwards [first, j] <= pivot <= [i, last).
    T* i = first;
    T* j = last - 1;
    do {
      while (less(*i, pivot)) ++i;
      while (less(pivot, *j)) --j;
      if (i <= j) {
        std::swap(*i, *j);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j + 1 - first < last - i) {
      sort_run(first, j + 1, budget, depth + 1, deepest, less);
      first = i;
    } else {
      sort_run(i, last, budget, depth + 1, deepest, less);
      last = j + 1;
    }
  }
  insertion_sort(first, last, less);
}

}  // namespace quicksort_detail

// Sorts [first, last) into the order of less, a strict weak order. When
// deepest is given it receives the deepest recursion reached (0: none).
template <class T, class Less>
void quicksort(T* first, T* last, Less less, int* deepest = nullptr) {
  if (deepest != nullptr) *deepest = 0;
  if (last - first < 2) return;
  quicksort_detail::sort_run(first, last, 2 * quicksort_detail::log2_floor(last - first), 0, deepest, less);
}

}  // namespace vellux
