#pragma once

#include <QSharedData>

#include <atomic>
#include <type_traits>

namespace Quor::Ferlo {

// The holder of one optional field value. A record keeps each optional field
// as QSharedDataPointer<QValueShell<T>>: null means the key was absent, a shell
// means it was present with this value (possibly the type's default). Copies
// of a record share the shell; writing through a holder detaches it.
template<typename T>
class QValueShell : public QSharedData
{
public:
    QValueShell() : value() {}
    explicit QValueShell(const T &initial) : value(initial) {}
    QValueShell(const QValueShell &other) : QSharedData(other), value(other.value) {}
    QValueShell &operator=(const QValueShell &) = delete;
    virtual ~QValueShell() = default;

    T value;
};

namespace detail {

// Small whole numbers for readValueShell: one shell per value and type,
// made when first asked for and never freed (it keeps a count of its own).
inline constexpr int sharedShellValues = 4096;

template<typename T>
QValueShell<T> *sharedValueShell(int value)
{
    static std::atomic<QValueShell<T> *> shells[sharedShellValues] = {};
    std::atomic<QValueShell<T> *> &slot = shells[value];
    QValueShell<T> *shell = slot.load(std::memory_order_acquire);
    if (shell)
        return shell;
    auto *made = new QValueShell<T>(T(value));
    made->ref.ref();
    if (slot.compare_exchange_strong(shell, made, std::memory_order_acq_rel))
        return made;
    delete made; // another thread's came first
    return shell;
}

} // namespace detail

// The shell of a value read from a document, for a holder to take at once:
// whole numbers from 0 to 4095 (counts, ids, levels) share one shell per
// value, which saves an allocation per field and list entry; any other value
// gets a new shell (count 0). Holders write through a copy of a shared
// shell, as they do whenever a shell is shared.
template<typename T>
QValueShell<T> *readValueShell(const T &value)
{
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (value >= T(0) && quint64(value) < quint64(detail::sharedShellValues))
            return detail::sharedValueShell<T>(int(value));
    }
    return new QValueShell<T>(value);
}

// A new shell (count 0) holding a copy of value when present, else null.
template<typename T>
QValueShell<T> *makeValueShell(const T &value, bool present)
{
    return present ? new QValueShell<T>(value) : nullptr;
}

} // namespace Quor::Ferlo
