#pragma once

#include "system/uisession.h"

namespace Quor::Ferlo::Logic {

class IProjectSources;

// A UI session over the network session T that takes its project settings
// from the project-source keeper and follows the application's pauses.
template<typename T>
class KiroUISession : public System::UISession<T>
{
public:
    using System::UISession<T>::UISession;

    // Keeps the keeper (null until the main window exists).
    virtual void setQmlGlobal(IProjectSources *global) { m_qmlGlobal = global; }
    // The application was suspended (true) or became active again (false).
    virtual void setPaused(bool pause) = 0;
    // The window is closing: lets go of the project and the keeper.
    virtual void releaseProject() { m_qmlGlobal = nullptr; }

    IProjectSources *qmlGlobal() const { return m_qmlGlobal; }

protected:
    IProjectSources *m_qmlGlobal = nullptr;
};

} // namespace Quor::Ferlo::Logic
