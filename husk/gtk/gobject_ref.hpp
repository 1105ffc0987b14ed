#pragma once
// Ownership of GLib objects by type: a strong reference released when it
// goes out of scope, and a weak one that tells whether the object is still
// there. No hand-paired unref anywhere they are used.
#include <glib-object.h>

#include <utility>

namespace husk::gtk {

// One strong reference to a GObject (or nothing).
template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller owns (a "transfer full" result).
  static Ref adopt(T* object) { return Ref(object); }
  // Takes a reference of its own to an object the caller only borrows.
  static Ref share(T* object) {
    if (object) g_object_ref(object);
    return Ref(object);
  }
  ~Ref() { reset(); }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  Ref(const Ref& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  Ref& operator=(const Ref& other) {
    if (this != &other) *this = share(other.object_);
    return *this;
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  explicit Ref(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// A weak reference: lock() gives a strong one while the object lives.
template <class T>
class WeakRef {
 public:
  WeakRef() : WeakRef(nullptr) {}
  explicit WeakRef(T* object) { g_weak_ref_init(&ref_, object); }
  ~WeakRef() { g_weak_ref_clear(&ref_); }
  WeakRef(const WeakRef&) = delete;
  WeakRef& operator=(const WeakRef&) = delete;

  void set(T* object) { g_weak_ref_set(&ref_, object); }
  Ref<T> lock() const {
    return Ref<T>::adopt(static_cast<T*>(g_weak_ref_get(const_cast<GWeakRef*>(&ref_))));
  }

 private:
  GWeakRef ref_;
};

}  // namespace husk::gtk
