#include "engine/rootuicontrol.h"

namespace Quor::Ferlo::Engine {

namespace {
RootUIControl *s_instance = nullptr;
} // namespace

RootUIControl::RootUIControl(QQuickItem *parent)
    : QQuickItem(parent)
{
    s_instance = this;
}

RootUIControl::~RootUIControl()
{
    if (s_instance == this)
        s_instance = nullptr;
}

RootUIControl *RootUIControl::instance()
{
    return s_instance;
}

} // namespace Quor::Ferlo::Engine
