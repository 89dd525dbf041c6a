// Registration of every UI component and value type for scene files.
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_system.h"

namespace curbside {

void registerUiTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.add<RectTransform>("RectTransform");
  r.add<Canvas>("Canvas");
  r.add<CanvasGroup>("CanvasGroup");
  r.add<RectMask>("RectMask");
  // Bases first: the kinds below take over their fields.
  r.add<Graphic>("Graphic");
  r.add<Image>("Image");
  r.add<Text>("Text");
  r.add<Selectable>("Selectable");
  r.add<Button>("Button");
  r.add<Toggle>("Toggle");
  r.add<ToggleGroup>("ToggleGroup");
  r.add<Slider>("Slider");
  r.add<Scrollbar>("Scrollbar");
  r.add<ScrollRect>("ScrollRect");
  r.add<LayoutGroup>("LayoutGroup");
  r.add<GridLayoutGroup>("GridLayoutGroup");
  r.add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  r.add<VerticalLayoutGroup>("VerticalLayoutGroup");
  r.add<ContentSizeFitter>("ContentSizeFitter");
}

}  // namespace curbside
