#include "RegisterSimulators.h"
#include "Crf4600Simulator.h"
#include "DsProgressSimulator.h"
#include "EllisseSimulator.h"
#include "SaremaSimulator.h"
#include "SaxSimulator.h"
#include "SwedaSimulator.h"

namespace {

template <class Simulator> std::shared_ptr<RegisterSimulator> newSimulator() { return std::make_shared<Simulator>(); }

// Each simulator once: its name and how it is made.
struct Named {
    const char* name;
    std::shared_ptr<RegisterSimulator> (*make)();
};
constexpr Named kSimulators[] = {
    {"ellisse", newSimulator<EllisseSimulator>}, {"crf4600", newSimulator<Crf4600Simulator>},
    {"sax", newSimulator<SaxSimulator>},         {"dsprogress", newSimulator<DsProgressSimulator>},
    {"sarema", newSimulator<SaremaSimulator>},   {"sweda", newSimulator<SwedaSimulator>},
};

}   // namespace

QStringList RegisterSimulatorNames()
{
    QStringList names;
    for (const Named& s : kSimulators) names << QString::fromLatin1(s.name);
    return names;
}

std::shared_ptr<RegisterSimulator> CreateRegisterSimulator(const QString& name)
{
    for (const Named& s : kSimulators)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) return s.make();
    return nullptr;
}
