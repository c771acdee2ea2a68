#pragma once
// The master's side of synchronised playback as the player sees it: the attached slave players,
// each with the time of the next frame it waits to show (0: nothing to show until the next
// seek).
namespace vdl::rec {

class SlaveSync {
  public:
    virtual ~SlaveSync() = default;
    virtual int Count() const = 0;
    // Seeks every slave to the time and has each show its frame there.
    virtual void SyncToTime(double time) = 0;
    // 0 when the player's own next frame (at own_next) comes first, else the slave's place.
    virtual int EarliestNextPlayer(double own_next) const = 0;
    // Has slave k show its next frame.
    virtual void StepSlave(int k) = 0;
    // Closes every slave; none is attached afterwards.
    virtual void CloseSlaves() = 0;
};

}  // namespace vdl::rec
