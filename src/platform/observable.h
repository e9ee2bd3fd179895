#pragma once

#include <QObject>

#include <memory>

namespace vexlo {

// A model's property setter: stores `value` and emits `changed` only when the
// value differs. True when it changed.
template<typename Model, typename T, typename Signal>
bool assignAndNotify(Model *model, T &member, const T &value, Signal changed)
{
    if (member == value)
        return false;
    member = value;
    emit(model->*changed)();
    return true;
}

// A QObject shared between a model and the tasks it starts, so a task may
// outlive the model. Deleted from the event loop, never from inside a call
// that is returning.
template<typename T>
std::shared_ptr<T> makeDeferredShared()
{
    return std::shared_ptr<T>(new T, [](T *object) { object->deleteLater(); });
}

} // namespace vexlo
