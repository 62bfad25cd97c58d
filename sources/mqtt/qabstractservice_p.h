/*
 * Holds a service's state and last error inside QIODevice's own private object, starting stopped
 * with no known error.
 */
#pragma once

#include "mqtt/qabstractservice.h"

#include <QtCore/private/qiodevice_p.h>

class QAbstractServicePrivate : public QIODevicePrivate
{
    Q_DECLARE_PUBLIC(QAbstractService)

public:
    QAbstractService::ServiceState state = QAbstractService::StoppedState;
    QAbstractService::ServiceError error = QAbstractService::UnknownServiceError;
};
