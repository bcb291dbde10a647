#pragma once

#include <cstdint>

namespace VSTGUI {

// Reference counting of the kit. An object starts with one reference, held by its creator;
// `remember` adds one, `forget` drops one and deletes the object at zero. Containers remember
// the views added to them and forget them on removal, so a view created with `new` and added
// to a container belongs to the container.
class IReference {
public:
    virtual void remember() = 0;
    virtual void forget() = 0;
    virtual int32_t getNbReference() const = 0;

protected:
    virtual ~IReference() = default;
};

enum CMessageResult { kMessageUnknown = 0, kMessageNotified = 1 };

// A kit object: reference counted, and able to receive notifications. Messages are compared by
// text (see CVSTGUITimer::kMsgTimer, CNewFileSelector::kSelectEndMessage).
class CBaseObject : public virtual IReference {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : IReference() {}  // a copy starts with its own single reference
    CBaseObject& operator=(const CBaseObject&) { return *this; }

    void remember() override { ++references_; }
    void forget() override;
    int32_t getNbReference() const override { return references_; }

    virtual CMessageResult notify(CBaseObject* sender, const char* message);

protected:
    ~CBaseObject() override = default;

private:
    int32_t references_ = 1;
};

// Holds one reference for its lifetime (null allowed).
template <class T>
class SharedPointer {
public:
    SharedPointer() = default;
    SharedPointer(T* object, bool takeOwnership = false) : object_(object) {
        if (object_ && !takeOwnership)
            object_->remember();
    }
    SharedPointer(const SharedPointer& o) : SharedPointer(o.object_) {}
    SharedPointer(SharedPointer&& o) noexcept : object_(o.object_) { o.object_ = nullptr; }
    ~SharedPointer() { reset(); }
    SharedPointer& operator=(const SharedPointer& o) {
        if (o.object_)
            o.object_->remember();
        reset();
        object_ = o.object_;
        return *this;
    }
    SharedPointer& operator=(SharedPointer&& o) noexcept {
        if (this != &o) {
            reset();
            object_ = o.object_;
            o.object_ = nullptr;
        }
        return *this;
    }
    void reset() {
        if (object_) {
            T* old = object_;
            object_ = nullptr;
            old->forget();
        }
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// Makes an object and hands its creator reference to a SharedPointer.
template <class T, class... Args>
SharedPointer<T> makeOwned(Args&&... args) {
    return SharedPointer<T>(new T(static_cast<Args&&>(args)...), true);
}

}  // namespace VSTGUI
