#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcSql, "sorvanto.sql")
Q_LOGGING_CATEGORY(lcStore, "sorvanto.store")
Q_LOGGING_CATEGORY(lcSync, "sorvanto.sync")
Q_LOGGING_CATEGORY(lcFtp, "sorvanto.ftp")
Q_LOGGING_CATEGORY(lcHttp, "sorvanto.http")
Q_LOGGING_CATEGORY(lcLogin, "sorvanto.login")
Q_LOGGING_CATEGORY(lcUpdate, "sorvanto.update")
Q_LOGGING_CATEGORY(lcUi, "sorvanto.ui")
Q_LOGGING_CATEGORY(lcRecords, "sorvanto.records")
Q_LOGGING_CATEGORY(lcCloud, "sorvanto.cloud")
