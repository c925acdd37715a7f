// The developer tool runs a register simulator by name: every name it offers makes a
// simulator of its own, in any case, and no other name makes one.
#include "devices/simulators/RegisterSimulators.h"
#include <gtest/gtest.h>
#include <set>
#include <typeindex>

TEST(RegisterSimulators, EveryOfferedNameMakesASimulatorOfItsOwn)
{
    const QStringList names = RegisterSimulatorNames();
    ASSERT_FALSE(names.isEmpty());
    std::set<std::type_index> kinds;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const std::shared_ptr<RegisterSimulator> sim = CreateRegisterSimulator(name);
        ASSERT_NE(sim, nullptr);
        const RegisterSimulator& made = *sim;
        kinds.insert(std::type_index(typeid(made)));
        const std::shared_ptr<RegisterSimulator> upper = CreateRegisterSimulator(name.toUpper());
        ASSERT_NE(upper, nullptr);
        const RegisterSimulator& madeUpper = *upper;
        EXPECT_EQ(std::type_index(typeid(madeUpper)), std::type_index(typeid(made)));
    }
    EXPECT_EQ(kinds.size(), size_t(names.size())) << "two names make the same simulator";
    EXPECT_EQ(CreateRegisterSimulator(QStringLiteral("epson")), nullptr);
    EXPECT_EQ(CreateRegisterSimulator(QString()), nullptr);
}
