#pragma once

// The net rate of a zooplankton group of the detailed ecosystem model, in
// the two forms of the programs. WQ10_KINETICS takes the form as its
// option; both forms charge every phytoplankton group with the same
// grazing loss.

namespace layerflow {

enum class ZooplanktonGain {
    // layerflow: the group gains what the phytoplankton groups lose to it,
    // the sum over the groups g of graze / RTCL10_CHL(g).
    Transfer,
    // layerflow_zonewind: the group gains its own grazing.
    OwnGrazing
};

// The net rate of one zooplankton group at a node layer from its grazing,
// excretion, egestion and death (and, for Transfer, the transfer gain):
// Transfer: transfer - ((excretion + egestion) + death);
// OwnGrazing: ((graze - excretion) - egestion) - death.
inline double zooplanktonNet(ZooplanktonGain form, double transfer, double graze, double excretion, double egestion,
                             double death)
{
    if (form == ZooplanktonGain::OwnGrazing) return ((graze - excretion) - egestion) - death;
    return transfer - ((excretion + egestion) + death);
}

} // namespace layerflow
