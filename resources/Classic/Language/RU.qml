import QtQml 2.15

Base {
    locale: "ru_RU"

    applicationTitle: "PAVIK connect"
    applicationModeConfigOn: "Режим конфигурирования включён"
    applicationModeConfigOff: "Режим конфигурирования выключен"
    noProjectLoaded: "Проект не открыт"
    noProjectHint: "Откройте проект из файла, демонстрационного набора, по облачному коду или с брокера"
    applicationPaused: "Пауза"
    applicationPausedHint: "Нажмите Pause, чтобы продолжить"
    version: "Версия"
}
