#pragma once
// A std::vector that remembers being handed out for writing. Paint surfaces keep indexes over
// their public arrays; any mutable access from outside (assignment, a non-const element, an
// iterator) marks the array so the owner rebuilds what it derived from it before its next
// operation. Reads through a const view cost nothing. Pointers kept from data() across the
// owner's calls are not seen: write through the array, not through a stale pointer.
#include <cstddef>
#include <initializer_list>
#include <vector>

class Paintable;

template <class T>
class TrackedArray {
public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  TrackedArray() = default;
  TrackedArray(const std::vector<T>& v) : items(v) {}
  TrackedArray(std::vector<T>&& v) : items(std::move(v)) {}
  TrackedArray(std::initializer_list<T> v) : items(v) {}
  TrackedArray(const TrackedArray& o) : items(o.items) {}
  TrackedArray& operator=(const TrackedArray& o) {
    items = o.items;
    written = true;
    return *this;
  }
  TrackedArray& operator=(const std::vector<T>& v) {
    items = v;
    written = true;
    return *this;
  }
  TrackedArray& operator=(std::vector<T>&& v) {
    items = std::move(v);
    written = true;
    return *this;
  }
  TrackedArray& operator=(std::initializer_list<T> v) {
    items = v;
    written = true;
    return *this;
  }

  operator const std::vector<T>&() const { return items; }
  const std::vector<T>& vector() const { return items; }

  size_type size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  const T& operator[](size_type i) const { return items[i]; }
  const T* data() const { return items.data(); }
  const_iterator begin() const { return items.begin(); }
  const_iterator end() const { return items.end(); }
  const_iterator cbegin() const { return items.cbegin(); }
  const_iterator cend() const { return items.cend(); }
  const T& front() const { return items.front(); }
  const T& back() const { return items.back(); }

  T& operator[](size_type i) {
    written = true;
    return items[i];
  }
  T* data() {
    written = true;
    return items.data();
  }
  iterator begin() {
    written = true;
    return items.begin();
  }
  iterator end() {
    written = true;
    return items.end();
  }
  T& front() {
    written = true;
    return items.front();
  }
  T& back() {
    written = true;
    return items.back();
  }
  void assign(size_type n, const T& value) {
    written = true;
    items.assign(n, value);
  }
  template <class It>
  void assign(It first, It last) {
    written = true;
    items.assign(first, last);
  }
  void clear() {
    written = true;
    items.clear();
  }
  void resize(size_type n) {
    written = true;
    items.resize(n);
  }
  void resize(size_type n, const T& value) {
    written = true;
    items.resize(n, value);
  }
  void push_back(const T& value) {
    written = true;
    items.push_back(value);
  }
  void reserve(size_type n) { items.reserve(n); }

  friend bool operator==(const TrackedArray& a, const TrackedArray& b) { return a.items == b.items; }
  friend bool operator==(const TrackedArray& a, const std::vector<T>& b) { return a.items == b; }
  friend bool operator==(const std::vector<T>& a, const TrackedArray& b) { return a == b.items; }

private:
  friend class ::Paintable;
  std::vector<T> items;
  bool written = true;  // nothing derived yet
};
