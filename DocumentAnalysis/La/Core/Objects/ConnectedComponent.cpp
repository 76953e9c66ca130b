/*
 * Packs a component's corners into two 32-bit words, so that transposing it only swaps the halves
 * of each word, and provides the counted release, the transposed copy and the moving of whole
 * lists.
 */
#include "Core/Objects/ConnectedComponent.h"

namespace {

// The 16-bit casts keep a negative x from spreading into the y half: Pack(-1, 2) gives 0x0002FFFF.
// Coordinates outside the signed 16-bit range do not survive the round trip.
std::uint32_t Pack(int x, int y) {
    return static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

int LowHalf(std::uint32_t word) { return static_cast<std::int16_t>(word & 0xFFFF); }

int HighHalf(std::uint32_t word) { return static_cast<std::int16_t>(word >> 16); }

std::uint32_t SwapHalves(std::uint32_t word) { return (word >> 16) | (word << 16); }

} // namespace

int CConnectedComponent::Release() {
    // Kept in a local because the member is gone once the record has deleted itself.
    const int count = --referenceCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

CRectangularArea CConnectedComponent::Rect() const {
    return CRectangularArea(LowHalf(topLeft), HighHalf(topLeft), LowHalf(bottomRight), HighHalf(bottomRight));
}

void CConnectedComponent::SetRect(const CRectangularArea& rect) {
    topLeft = Pack(rect.left, rect.top);
    bottomRight = Pack(rect.right, rect.bottom);
}

CConnectedComponent* CConnectedComponent::CreateTransposed() const {
    CConnectedComponent* copy = new CConnectedComponent();
    copy->topLeft = SwapHalves(topLeft);
    copy->bottomRight = SwapHalves(bottomRight);
    copy->statistics = statistics.Transposed();
    return copy;
}

void MoveComponents(CConnectedComponentList& source, CConnectedComponentList& target) {
    // The target takes its own reference before the source lets its go.
    for (const CConnectedComponentList::CNode* node = source.First(); node != nullptr; node = node->next) {
        target.AddLast(node->payload);
    }
    source.DeleteAll();
}
