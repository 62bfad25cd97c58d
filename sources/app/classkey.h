#pragma once

#include <QLatin1String>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <type_traits>

// The name a creator table files a class under, taken from the class itself
// so that no class name is typed a second time as a string.
namespace Quor::Ferlo {

namespace detail {

template<typename T, typename = void>
struct HasClassName : std::false_type
{
};
template<typename T>
struct HasClassName<T, std::void_t<decltype(T::className)>> : std::true_type
{
};

} // namespace detail

// The class name of meta without its namespaces ("Quor::Ferlo::X" gives "X").
inline QString shortClassName(const QMetaObject &meta)
{
    const QString name = QLatin1String(meta.className());
    const int colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

// The key of T: its own meta-object's class name when T declares Q_OBJECT,
// otherwise its className constant. A class with neither does not compile,
// since an inherited meta-object would file it under its base's name.
template<typename T>
QString classKey()
{
    if constexpr (QtPrivate::HasQ_OBJECT_Macro<T>::Value) {
        return shortClassName(T::staticMetaObject);
    } else {
        static_assert(detail::HasClassName<T>::value,
                      "a class without Q_OBJECT declares `static constexpr const char *className`");
        return QLatin1String(T::className);
    }
}

} // namespace Quor::Ferlo
