/*
 * Turns a picture's bytes or its text into a Picture that holds either checked bytes or a fault
 * message. fromText first looks the text up under the lock, then decodes and probes it outside the
 * lock, and finally stores the result and evicts entries in the order they were added until the
 * byte and count bounds hold. controlPicture takes the value from the record's field or from a
 * parameter, and falls back to the control's embedded picture.
 */
#include "report/layout/picture_cache.h"

#include "report/layout/layout_engine_p.h"

namespace vx::report {

Picture checkedPicture(std::shared_ptr<const std::string> bytes) {
    // Null bytes give an empty Picture, with neither bytes nor fault: nothing is shown.
    if (!bytes) return {};
    PictureProbe probe = probePicture(*bytes);
    // On a failed probe the bytes are dropped and only the probe's fault is kept.
    if (!probe.info) return Picture{nullptr, std::move(probe.fault)};
    return Picture{std::move(bytes), {}};
}

Picture PictureCache::fromText(std::string_view text) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = held_.find(text); it != held_.end()) return it->second;
    }
    // Decoded outside the lock: another thread may decode the same text meanwhile, and the first
    // one kept wins.
    PictureText decoded = pictureBytesFromText(text);
    Picture picture = decoded.fault.empty()
                          ? checkedPicture(std::make_shared<const std::string>(std::move(decoded.bytes)))
                          : Picture{nullptr, std::move(decoded.fault)};
    // A faulty picture adds nothing to heldBytes_ but still counts toward kMaxHeld.
    const std::size_t size = picture.bytes ? picture.bytes->size() : 0;
    std::lock_guard lock(mutex_);
    auto [it, added] = held_.emplace(text, std::move(picture));
    // Another thread stored this text first, so its entry is returned and this decoding is
    // discarded.
    if (!added) return it->second;
    order_.push_back(text);
    heldBytes_ += size;
    // Requiring more than one entry keeps the one just added, even if it alone exceeds
    // kMaxHeldBytes. Hits never reorder order_, so the first added is dropped first, not the least
    // used.
    while (order_.size() > 1 && (heldBytes_ > kMaxHeldBytes || order_.size() > kMaxHeld)) {
        auto oldest = held_.find(order_.front());
        heldBytes_ -= oldest->second.bytes ? oldest->second.bytes->size() : 0;
        held_.erase(oldest);
        order_.pop_front();
    }
    return held_.find(text)->second;
}

Picture DocumentState::controlPicture(const Body& b, const ControlDef& c, int record) const {
    const platform::Variant* value = nullptr;
    // If a field is named but there is no detail grid or no record, the parameter branch is tried
    // instead.
    if (!c.field.empty() && b.def->detailGrid && b.records->rows > 0) {
        const int field = findFieldIndex(b.def->detailGrid->recordset, c.field);
        // The record is clamped into range: with 3 rows, record 7 reads row 2 and record -1 reads
        // row 0.
        if (field >= 0) value = &b.records->at(std::max(0, std::min(record, b.records->rows - 1)), field);
    } else if (!c.parameter.empty()) {
        if (const ParameterDef* p = findParameter(b, c.parameter)) value = &p->value;
    }
    // An empty field or parameter shows the embedded picture, if any (a "no photo" picture).
    if (value && !value->isNull()) {
        const auto* text = value->is<std::string>() ? &value->get<std::string>() : nullptr;
        // A non-null value that is not a string cannot be decoded, so a fault is shown.
        if (!text) return Picture{nullptr, "图片数据不是Base64或十六进制"};
        if (!text->empty()) return pictures_.fromText(*text);
    }
    return checkedPicture(c.png.shared());
}

} // namespace vx::report
