#pragma once

// The throwaway PostgreSQL server the test command starts beside the tests
// (scripts/with-test-server.sh): a fresh database for each test that asks, and control over the
// server to stop it and start it again.

#include "store/SharedStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <libpq-fe.h>

#include <optional>
#include <unistd.h>

namespace orvalia::testing {

inline bool hasTestServer() {
    return qEnvironmentVariableIsSet("ORVALIA_TEST_PG_PORT");
}

// The server as the tests' own user reaches it, on a database of that name.
inline store::ServerSettings testServer(const QString &database) {
    store::ServerSettings server;
    server.host = qEnvironmentVariable("ORVALIA_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    server.port = qEnvironmentVariableIntValue("ORVALIA_TEST_PG_PORT");
    server.user = qEnvironmentVariable("ORVALIA_TEST_PG_USER");
    server.password = qEnvironmentVariable("ORVALIA_TEST_PG_PASSWORD");
    server.database = database;
    server.security = store::ServerSettings::Security::None;
    return server;
}

// A connection of the tests' own to the server, on the settings' database.
inline PGconn *connectForTests(const store::ServerSettings &server) {
    const QByteArray conninfo = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                    .arg(server.host)
                                    .arg(server.port)
                                    .arg(server.user, server.password, server.database)
                                    .toUtf8();
    return PQconnectdb(conninfo.constData());
}

// The number the server answers to a query on the settings' database; nothing when it cannot.
inline std::optional<qint64> askServer(const store::ServerSettings &server, const QByteArray &sql) {
    PGconn *conn = connectForTests(server);
    std::optional<qint64> answer;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult *result = PQexec(conn, sql.constData());
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
            answer = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
        else
            qWarning("%s", PQresultErrorMessage(result));
        PQclear(result);
    }
    PQfinish(conn);
    return answer;
}

// A new empty database; nothing when the server cannot make it.
inline std::optional<store::ServerSettings> freshDatabase() {
    static int made = 0;
    const QString name = QStringLiteral("orvalia_%1_%2_%3")
                             .arg(QCoreApplication::applicationName().toLower())
                             .arg(::getpid())
                             .arg(++made);
    PGconn *conn = connectForTests(testServer(QStringLiteral("postgres")));
    bool made_ = false;
    if (PQstatus(conn) == CONNECTION_OK) {
        const QByteArray create = "CREATE DATABASE " + name.toUtf8();
        PGresult *result = PQexec(conn, create.constData());
        made_ = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!made_)
            qWarning("%s", PQresultErrorMessage(result));
        PQclear(result);
    } else {
        qWarning("%s", PQerrorMessage(conn));
    }
    PQfinish(conn);
    if (!made_)
        return std::nullopt;
    return testServer(name);
}

// Stops or starts the server (as the account it runs under), waiting until it is done.
inline bool controlServer(const QString &action) {
    const QString bin = qEnvironmentVariable("ORVALIA_TEST_PG_SERVER_BIN");
    const QString data = qEnvironmentVariable("ORVALIA_TEST_PG_DATA");
    const QString socket = qEnvironmentVariable("ORVALIA_TEST_PG_SOCKET");
    QStringList command{bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-w"),
                        QStringLiteral("-s")};
    if (action == QLatin1String("stop"))
        command << QStringLiteral("-m") << QStringLiteral("fast") << action;
    else
        command << QStringLiteral("-l") << socket + QStringLiteral("/server.log") << QStringLiteral("-o")
                << QStringLiteral(
                       "-k %1 -p %2 -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200")
                       .arg(socket, qEnvironmentVariable("ORVALIA_TEST_PG_PORT"))
                << action;
    if (::geteuid() == 0)
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                              QStringLiteral("--")} +
                  command;
    QProcess process;
    process.start(command.takeFirst(), command);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

} // namespace orvalia::testing
