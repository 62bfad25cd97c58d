#pragma once

#include <QSharedData>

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

// A new shell (count 0) holding a copy of value when present, else null.
template<typename T>
QValueShell<T> *makeValueShell(const T &value, bool present)
{
    return present ? new QValueShell<T>(value) : nullptr;
}

} // namespace Quor::Ferlo
