#pragma once

#include <cstddef>
#include <vector>

// A method reference: an instance and a member function bound to it. Two references are
// equal when both the instance and the member are, so a list can remove what it was given.
template <class Signature> class TGXEvent;

template <class R, class... Args> class TGXEvent<R(Args...)> {
public:
    TGXEvent() = default;

    // Binds Member (a pointer to a member function of C) to Instance.
    template <auto Member, class C> static TGXEvent Bind(C* Instance) {
        return TGXEvent(Instance, &Invoke<Member, C>);
    }

    explicit operator bool() const { return FCode != nullptr; }
    R operator()(Args... A) const { return FCode(FInstance, static_cast<Args>(A)...); }
    const void* Instance() const { return FInstance; }

    friend bool operator==(const TGXEvent&, const TGXEvent&) = default;

private:
    using TCode = R (*)(void*, Args...);

    TGXEvent(void* Instance, TCode Code) : FInstance(Instance), FCode(Code) {}

    template <auto Member, class C> static R Invoke(void* Instance, Args... A) {
        return (static_cast<C*>(Instance)->*Member)(static_cast<Args>(A)...);
    }

    void* FInstance = nullptr;
    TCode FCode = nullptr;
};

// A method without arguments: idle handlers, localize handlers, queued calls.
using TGXMethod = TGXEvent<void()>;

// Shorthand: GXMethod<&TClass::Member>(Instance).
template <auto Member, class C> TGXMethod GXMethod(C* Instance) {
    return TGXMethod::template Bind<Member>(Instance);
}

// A list of method references; duplicates are allowed.
class TGXMethodList {
public:
    void Add(const TGXMethod& Method) { FItems.push_back(Method); }
    const TGXMethod& Get(std::size_t Index) const { return FItems[Index]; }
    std::size_t Count() const { return FItems.size(); }
    void Clear() { FItems.clear(); }
    void Delete(std::size_t Index) { FItems.erase(FItems.begin() + static_cast<long>(Index)); }

    // Deletes the last entry equal to Method; its index, or -1.
    int Remove(const TGXMethod& Method) {
        for (std::size_t i = FItems.size(); i-- > 0;) {
            if (FItems[i] == Method) {
                Delete(i);
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Deletes every entry bound to Instance.
    void RemoveInstance(const void* Instance) {
        std::erase_if(FItems, [Instance](const TGXMethod& m) { return m.Instance() == Instance; });
    }

private:
    std::vector<TGXMethod> FItems;
};
