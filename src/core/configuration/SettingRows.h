#pragma once
// The rows the settings are loaded, saved and exchanged by. Each line of the lists of
// Settings.h becomes one row: its section and key, how a stored text is read (a missing or
// unreadable one gives the default), the text written back and what a value brought in from
// outside must be. The program's own settings (Configuration.cpp) and the device sections
// (DeviceSettings.cpp) are tables of these rows.
#include "Settings.h"
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace config::rows {

// What a text brought in from outside (an imported file) must be to be a value of a setting:
// none when it is one, else the refusal's words for what it must be.
using Expectation = std::function<std::optional<QString>(const QString& text)>;

// Where a row's value lives: a member of the settings object, or a member of one of its
// sections. Reached anew on each use, so the table serves whatever object is in force.
template <class T> class Field {
public:
    Field(T Settings::*member) : m_of([member](Settings& s) -> T& { return s.*member; }) { }
    template <class Section>
    Field(Section Settings::*section, T Section::*member)
        : m_of([section, member](Settings& s) -> T& { return (s.*section).*member; })
    { }
    T& operator()() const { return m_of(settings()); }

private:
    std::function<T&(Settings&)> m_of;
};

struct Row {
    QString section;
    QString key;
    bool saved;
    std::function<void(const std::optional<QString>& stored)> load;   // nullopt: key missing
    std::function<QString()> text;   // the form written back
    Expectation expect = {};   // empty: any text
};

// How a line of the lists of Settings.h is read, checked and written, chosen by its type.
namespace kind {
struct Text { };
struct Boolean { };
struct Integer { };
struct Natural { };
struct Count { };
struct Long { };
struct Single { };
struct Double { };
struct Date { };
}
Row rowOf(kind::Text, const char* s, const char* k, Field<QString> v, const QString& def, bool saved);
Row rowOf(kind::Boolean, const char* s, const char* k, Field<bool> v, bool def, bool saved);
Row rowOf(kind::Integer, const char* s, const char* k, Field<int> v, int def, bool saved);
Row rowOf(kind::Natural, const char* s, const char* k, Field<int> v, int def, bool saved);
Row rowOf(kind::Count, const char* s, const char* k, Field<QString> v, const QString& def, bool saved);
Row rowOf(kind::Long, const char* s, const char* k, Field<int32_t> v, int32_t def, bool saved);
Row rowOf(kind::Single, const char* s, const char* k, Field<float> v, float def, bool saved);
Row rowOf(kind::Double, const char* s, const char* k, Field<double> v, double def, bool saved);
Row rowOf(kind::Date, const char* s, const char* k, Field<QDate> v, const QDate& def, bool saved);

// The row of that section and key; a name no row has is the program's own mistake.
Row& named(std::vector<Row>& rows, const char* section, const char* key);
// Each row's value from the store's text (nullopt when the key is missing).
void load(const std::vector<Row>& rows);
}
