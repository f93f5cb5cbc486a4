#pragma once
// What the layout system asks of components. Elements report their sizes per axis (a negative value
// means "no say"); controllers set sizes and positions, horizontally first, then vertically. Self
// controllers size their own rectangle; groups place their children. These are pure interfaces, kept
// together since each is a handful of lines and they are always read side by side.
namespace rf::engine {

class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    // Called children first, before the sizes of that axis are read.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    // Among an object's elements, the highest priority that has a say wins.
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
  public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Sizes its own rectangle; runs before the other controllers of its object.
class ILayoutSelfController : public ILayoutController {};

// Places its children; its object becomes part of its parent group's layout.
class ILayoutGroup : public ILayoutController {};

class ILayoutIgnorer {
  public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

}  // namespace rf::engine
