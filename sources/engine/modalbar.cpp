#include "engine/modalbar.h"

#include "engine/awayprocessor.h"
#include "engine/quorview.h"

namespace Quor::Ferlo::Engine {

ModalBar::ModalBar(QQuickItem *parent)
    : QQuickItem(parent)
{
}

ModalBar::~ModalBar()
{
    // A bar deleted while shown gives its hold back with it.
    if (m_holdingAway)
        holdAwayTimer(false);
}

void ModalBar::runAnimation(const char *name)
{
    if (QObject *animation = property(name).value<QObject *>())
        animation->setProperty("running", true);
}

void ModalBar::holdAwayTimer(bool hold)
{
    const QuorView *view = QuorView::instance();
    if (view && view->awayProcessor)
        view->awayProcessor->lock(hold);
}

void ModalBar::open()
{
    runAnimation("openAnimation");
    setVisible(true);
    forceActiveFocus();
    if (m_lockAwayProcessor && !m_holdingAway) {
        m_holdingAway = true;
        holdAwayTimer(true);
    }
}

void ModalBar::close()
{
    emit beforeClose();
    runAnimation("closeAnimation");
    // Turning the setting off while shown leaves the hold taken: the caller
    // keeps the two in step.
    if (m_lockAwayProcessor && m_holdingAway) {
        m_holdingAway = false;
        holdAwayTimer(false);
    }
}

void ModalBar::destroyBar()
{
    deleteLater();
    emit destroyed();
}

void ModalBar::setLockAwayProcessor(bool lock)
{
    m_lockAwayProcessor = lock;
}

} // namespace Quor::Ferlo::Engine
