#pragma once
// The program as a person starts it: no answer file, the real windows on the offscreen
// platform, its working database in the user's data folder. The shop file is made before the
// start with a few articles, a customer and a supplier, the operator "Amministratore" guarded by a
// password; a test lists the person's steps and runs the program, which ends once the steps
// are done; the file is then read as it was left.
//
// Each test has a user of its own (settings and data folders), and what the program set up
// for its run (its services, settings, windows, open database) goes with the test, so the
// tests run one after the other in one process as well as each in its own.
#include "HeadlessGuard.h"
#include "Person.h"
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace testshop {
class ShopBuilder;
}

class CounterProgram : public ::testing::Test {
protected:
    CounterProgram();
    ~CounterProgram() override;

    static constexpr const char* kPassword = "banco7";

    // The program in a process of its own, for what only a process can suffer (a kill): this
    // executable running the test `test` on this test's shop. The caller owns the process.
    // `env` is set in the child's environment over this one's.
    static QProcess* startChild(const QString& test, const QList<std::pair<QString, QString>>& env = {});
    // True in such a child.
    static bool isChild();
    // Reads the child's output until that line came; false (the test failed) when it ended before.
    static bool waitForLine(QProcess& child, const QByteArray& line, int timeoutMs = 30000);

    // Runs the program to the end of the person's steps; its exit status.
    int runProgram(int timeoutMs = 20000);

    // The first column of a query on the working file, as it stands.
    QVariantList column(const QString& sql) const;
    QVariant value(const QString& sql) const { return column(sql).value(0); }

    // The delivery file of the supplier "Grossista Nord", read by its delivery layout.
    QString deliveryFile() const;
    QString dataFolder() const { return m_data; }
    QString databasePath() const { return m_data + QStringLiteral("/Mirtavolia.mdb"); }

    // The steps every run begins with: the operator's password typed into its window.
    void logIn();

    Person person;

private:
    void addDeliveryLayout(testshop::ShopBuilder& shop, qint64 supplier);

    static constexpr const char* kParentConfig = "MIRTAVOLIA_PERSON_CONFIG_HOME";
    static constexpr const char* kParentData = "MIRTAVOLIA_PERSON_DATA_HOME";
    // The user's folders of the process, given back at the end.
    struct Home {
        Home();
        ~Home();
        QByteArray config, data;
    };
    Home m_home;
    // The settings the program loads, their store and the program-wide state go with the test.
    std::unique_ptr<testenv::ProgramStateGuard> m_state = std::make_unique<testenv::ProgramStateGuard>();
    QString m_data;
};
