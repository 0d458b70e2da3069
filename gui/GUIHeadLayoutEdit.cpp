// The layout-edit operations the input routing reaches: moving and selecting objects in design
// mode, the layout menu and deleting an object. They belong to layout-edit mode, which is not
// built yet; until it is, they do nothing.
#include "gui/GUIHead.h"

void GUIHead::StartDragSelection(GUIPoint /*point*/) { }

void GUIHead::DragSelection(GUIPoint /*point*/) { }

void GUIHead::SelectInRubberBand() { }

void GUIHead::OnLayoutMenu(int32_t /*value*/) { }

void GUIHead::DeleteContextObject() { }
