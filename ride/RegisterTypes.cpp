/*
 * Fills the engine's type registry with the ride's components, each under a string equal to its
 * class name. Each class is a template argument of its Register call, so its header is included
 * above, and the include list runs parallel to the calls. A new component therefore needs both an
 * include and a call here.
 */
#include "ride/RegisterTypes.h"

#include "engine/core/TypeBuilder.h"
#include "ride/AudioMasterControll.h"
#include "ride/CatchObjectScript.h"
#include "ride/ControllCamera.h"
#include "ride/FadeScript.h"
#include "ride/FanRotate.h"
#include "ride/Female0Sound.h"
#include "ride/Female1Sounds.h"
#include "ride/GuyWithStick.h"
#include "ride/HiveSound.h"
#include "ride/LayerSwitcher.h"
#include "ride/Local_VR_UIpointer.h"
#include "ride/LookAt.h"
#include "ride/LustraRotate.h"
#include "ride/NY_decal.h"
#include "ride/NutsGirl.h"
#include "ride/NutsSounds.h"
#include "ride/Nuts_Physics.h"
#include "ride/PaperGirlSound.h"
#include "ride/PaperGuy.h"
#include "ride/ParticleController.h"
#include "ride/PetardGuy.h"
#include "ride/RunningGuy.h"
#include "ride/SoundsController.h"
#include "ride/SpotLightControll.h"
#include "ride/TimeScaleControll.h"
#include "ride/TimeScaler.h"
#include "ride/WatcherSound.h"
#include "ride/WhiteSphere.h"
#include "ride/WingBeat.h"
#include "ride/konfetiController.h"
#include "ride/konfetiGuySound.h"
#include "ride/spiral.h"
#include "ride/stealguySound.h"
#include "ride/trapGuysSound.h"

namespace ride {

// VoiceBase is not in the list: it has no Describe, and derived classes such as RunningGuy
// describe the inherited source slot themselves. ValueCurve is missing too, because it is a field
// type read through FieldTraits and not a component.
void RegisterTypes(engine::TypeRegistry& r) {
    // The string is separate from the C++ name, so renaming a class leaves it unchanged; data that
    // refers to the type by name depends on this text.
    r.Register<AudioMasterControll>("AudioMasterControll");
    r.Register<CatchObjectScript>("CatchObjectScript");
    r.Register<ControllCamera>("ControllCamera");
    r.Register<FadeScript>("FadeScript");
    r.Register<FanRotate>("FanRotate");
    r.Register<Female0Sound>("Female0Sound");
    r.Register<Female1Sounds>("Female1Sounds");
    r.Register<GuyWithStick>("GuyWithStick");
    r.Register<HiveSound>("HiveSound");
    r.Register<LayerSwitcher>("LayerSwitcher");
    r.Register<Local_VR_UIpointer>("Local_VR_UIpointer");
    r.Register<LookAt>("LookAt");
    r.Register<LustraRotate>("LustraRotate");
    r.Register<NY_decal>("NY_decal");
    r.Register<NutsGirl>("NutsGirl");
    r.Register<NutsSounds>("NutsSounds");
    r.Register<Nuts_Physics>("Nuts_Physics");
    r.Register<PaperGirlSound>("PaperGirlSound");
    r.Register<PaperGuy>("PaperGuy");
    r.Register<ParticleController>("ParticleController");
    r.Register<PetardGuy>("PetardGuy");
    r.Register<RunningGuy>("RunningGuy");
    r.Register<SoundsController>("SoundsController");
    r.Register<SpotLightControll>("SpotLightControll");
    r.Register<TimeScaleControll>("TimeScaleControll");
    r.Register<TimeScaler>("TimeScaler");
    r.Register<WatcherSound>("WatcherSound");
    r.Register<WhiteSphere>("WhiteSphere");
    r.Register<WingBeat>("WingBeat");
    // Entries follow case-sensitive order, which puts names with a lower-case first letter after
    // all the others.
    r.Register<konfetiController>("konfetiController");
    r.Register<konfetiGuySound>("konfetiGuySound");
    r.Register<spiral>("spiral");
    r.Register<stealguySound>("stealguySound");
    r.Register<trapGuysSound>("trapGuysSound");
}

}  // namespace ride
