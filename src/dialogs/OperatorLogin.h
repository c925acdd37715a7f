#pragma once
// The operator's login after every opening of the database: the choice of an operator and
// the operator's password (with an optional change of it) asked in their windows. Who is
// logged in, and what a login hands the database, is the core's (core/lifecycle/LoggedOperator.h).
#include <functional>

class QWidget;

// changeUser: choose the operator first (frmSelectOper); changePassword: let the operator
// change the password. setAppTitle runs after a choice. True when an operator is logged in.
// Errors are reported; the result is then what was reached (True once the password passed).
bool UserLogin(QWidget* mainWindow, bool changeUser, bool changePassword,
               const std::function<void()>& setAppTitle = {});
