#pragma once
// Where the frame's child windows go: a new one wholly inside the visible part of the MDI area;
// "мозаикой" and "каскадом" by shell/window_layout, never smaller than a window's controls need.

class QMdiArea;
class QMdiSubWindow;

namespace termika {

//! Moves a shown child window inside its MDI area's viewport: to the centre when `centre`, else
//! only as far as needed from where the area put it. A window larger than the area is first made
//! as small as its controls allow; one still larger starts at the top left corner, so its title
//! bar and close button stay in reach.
void PlaceInside(QMdiSubWindow* sub, bool centre);

//! "Мозаикой": the area's windows tiled by TileWindows, in the area's order. A window whose size
//! the user may change grows to its cell; one of a fixed size (most tool windows) keeps it.
void TileInside(QMdiArea* area);

//! "Каскадом": the area's windows cascaded by CascadeWindows in stacking order, so that every
//! title bar shows and every window ends inside the viewport where it fits there.
void CascadeInside(QMdiArea* area);

} // namespace termika
