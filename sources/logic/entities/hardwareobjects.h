#pragma once

#include "logic/entities/hardwareshell.h"

namespace Quor::Ferlo::Zenkot {
class SynItem;
}

namespace Quor::Ferlo::Logic::Entities {

// The client-side (Object) and gateway-side (Couple) shells of each hardware
// kind, and the templates that bind a kind to its attribute record A (V is
// the kind's value type, void for all hardware so far).
class ServerObject : public ServerShell
{
public:
    using ServerShell::ServerShell;
};

class ServerCouple : public ServerShell
{
public:
    using ServerShell::ServerShell;
};

class ManagerObject : public ManagerShell
{
public:
    using ManagerShell::ManagerShell;
};

class ManagerCouple : public ManagerShell
{
public:
    using ManagerShell::ManagerShell;
};

class ProviderObject : public ProviderShell
{
public:
    using ProviderShell::ProviderShell;
};

class ProviderCouple : public ProviderShell
{
public:
    using ProviderShell::ProviderShell;

    // The device's present state as state items (the caller takes them
    // over), sent after every connection; none by default.
    virtual QVector<Zenkot::SynItem *> stateItems() { return {}; }
};

template<typename A, typename V = void>
class ServerObjTemplate : public AttributedShell<ServerObject, A>
{
public:
    using AttributedShell<ServerObject, A>::AttributedShell;
};

template<typename A, typename V = void>
class ServerCplTemplate : public AttributedShell<ServerCouple, A>
{
public:
    using AttributedShell<ServerCouple, A>::AttributedShell;
};

template<typename A, typename V = void>
class ManagerObjTemplate : public AttributedShell<ManagerObject, A>
{
public:
    using AttributedShell<ManagerObject, A>::AttributedShell;
};

template<typename A, typename V = void>
class ManagerCplTemplate : public AttributedShell<ManagerCouple, A>
{
public:
    using AttributedShell<ManagerCouple, A>::AttributedShell;
};

template<typename A, typename V = void>
class ProviderObjTemplate : public AttributedShell<ProviderObject, A>
{
public:
    using AttributedShell<ProviderObject, A>::AttributedShell;
};

template<typename A, typename V = void>
class ProviderCplTemplate : public AttributedShell<ProviderCouple, A>
{
public:
    using AttributedShell<ProviderCouple, A>::AttributedShell;
};

} // namespace Quor::Ferlo::Logic::Entities
