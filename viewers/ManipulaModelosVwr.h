#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TVwrBaseInstrument;

// The viewer registry: one viewer object of every model class, found by the
// instrument's model code. Made once by the program entry, after the global
// data module and the main window, and kept to the end; its viewers never
// change meanwhile. Main thread only.
class TManipulaModelos : public QObject {
    Q_OBJECT
public:
    // Indexed by model code: 84 entries, codes 1 to 83 in use; nil for a code
    // without a viewer. Codes that share a viewer hold the same object.
    using ViewerTable = std::array<TVwrBaseInstrument*, 84>;

    // Advances the splash screen one step, then makes the viewers in
    // ascending order of model code, in the interface language of the moment.
    explicit TManipulaModelos(QObject* owner);
    // Frees every viewer once.
    ~TManipulaModelos() override;

    // The main window reads entries 1 to 83 directly.
    const ViewerTable& Viewers() const { return m_viewers; }
    // The viewer of a code from 1 to 83; nil for a code without one and for
    // any other code.
    TVwrBaseInstrument* GetViewer(std::int32_t code) const;

private:
    ViewerTable m_viewers {};
    std::vector<std::unique_ptr<TVwrBaseInstrument>> m_owned;
};

// The registry while the program runs; nil before it is made and after it is freed.
extern TManipulaModelos* ManipulaModelos;
