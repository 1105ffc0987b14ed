#pragma once
// Ownership of GLib objects by type: a strong reference released when it
// goes out of scope, and a weak one that tells whether the object is still
// there. No hand-paired unref anywhere they are used.
//
// And of the C++ payloads handed to GLib as a gpointer, each with one owner
// that frees it (below): the signal connection it serves, the object it
// belongs to, or the async call's callback. No hand-paired new and delete.
#include <glib-object.h>

#include <memory>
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

// Takes back a payload that GLib held: the first line of an async call's
// callback, which GLib calls exactly once, so that every way out frees it.
template <class T>
std::unique_ptr<T> adopt_payload(gpointer data) {
  return std::unique_ptr<T>(static_cast<T*>(data));
}

// Hands a payload to an async call whose callback adopts it (above).
template <class T>
gpointer give_payload(std::unique_ptr<T> payload) {
  return payload.release();
}

// Frees a payload: the GDestroyNotify of whatever GLib thing owns it.
template <class T>
void free_payload(gpointer data) {
  adopt_payload<T>(data);
}

// `data` belongs to `object` under `key` until the object is finalized or
// the key is set again. Returns it, for handlers that borrow it.
template <class T>
T* set_owned_data(gpointer object, const char* key, std::unique_ptr<T> data) {
  T* borrowed = data.get();
  g_object_set_data_full(G_OBJECT(object), key, give_payload(std::move(data)), free_payload<T>);
  return borrowed;
}

// A handler whose data belongs to its connection: freed when the handler is
// disconnected or the instance disposed, whichever comes first. Returns the
// handler id; `data` is what the callback receives.
template <class T>
gulong connect_owned(gpointer instance, const char* signal, GCallback callback,
                     std::unique_ptr<T> data, GConnectFlags flags = GConnectFlags(0)) {
  return g_signal_connect_data(
      instance, signal, callback, give_payload(std::move(data)),
      [](gpointer owned, GClosure*) { free_payload<T>(owned); }, flags);
}

}  // namespace husk::gtk
