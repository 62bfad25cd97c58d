#pragma once

#include <QColor>
#include <QQuickItem>
#include <QString>

namespace Quor::Ferlo::Engine {

// The single item at the root of the main page: it creates the modal bars,
// holds the navigation state and shows short messages to the user.
class RootUIControl : public QQuickItem
{
    Q_OBJECT

public:
    explicit RootUIControl(QQuickItem *parent = nullptr);
    ~RootUIControl() override;

    // The one control of the main page; null before it exists.
    static RootUIControl *instance();

signals:
    // The shell shows text as a short message in colour.
    void showMessage(const QString &text, const QColor &colour);
};

} // namespace Quor::Ferlo::Engine
