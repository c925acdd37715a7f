#pragma once
// What the program's application object (app/MirtavoliaApplication.h) sets up and runs that
// needs no window, so that the developer's tool and the system's end share it: the locale
// the program speaks, the filter of the platform's notices, and the delivery of an event
// that reports what it throws instead of ending the program.
#include <QLocale>
#include <functional>

// The locale the program speaks: the system's, but Italian when the system names no language
// (C or POSIX), so that calendars and numbers match the Italian captions around them.
QLocale ProgramLocale(const QLocale& system);

// Drops the warnings a windowing platform gives for what it cannot do ("This plugin does
// not support raise()", "... propagateSizeHints()"): a headless run on the offscreen
// platform shows and raises windows as any run does, and those lines say nothing about the
// program. Every other message goes where it went before. Installed by the application
// object; the developer's tool installs it too.
void InstallPlatformMessageFilter();

// Runs one delivery of an event; an exception it throws is reported and the event counts as
// not handled.
bool DeliverReportingErrors(const std::function<bool()>& deliver);

// How many deliveries are under way, one inside the other: 1 for a handler the event loop
// called, more for one reached through a wait that serves events (processEvents) inside
// another handler. 0 where the application object is not the program's.
int EventDeliveryDepth();
