#pragma once
// Layouts for a pile of food, used while a level is designed: a column, rows, concentric rings
// and nested triangles. They write world positions (the pile's root sits at the origin while it
// is arranged). A layout that runs out of items logs an error and returns false, leaving the
// items placed so far where they are; the rings clone the first item when they need more.

#include <vector>

namespace Game::Scripts::Character {

class EdibleBehaviour;

class EdibleOrganizerBehaviour {
public:
    // Items placed by ring layouts over the asset's life.
    int organisedEdibleCount = 0;

    bool ResetStackPositions(const std::vector<EdibleBehaviour*>& edibles);
    bool OrganizeStackVertically(const std::vector<EdibleBehaviour*>& edibles);
    bool OrganizeStackHorizontally(const std::vector<EdibleBehaviour*>& edibles, int rowCount, float xOffset,
                                   float zOffSet);
    // Clones are appended to `edibles`; entries past the last ring are destroyed at once but stay
    // in the list.
    bool OrganizeStackCircular(std::vector<EdibleBehaviour*>& edibles, int circularRowCount,
                               float radiusMultiplier, float distanceToCenter, float radiusOffset);
    bool OrganizeStackTriangular(std::vector<EdibleBehaviour*>& edibles, int triangularCount,
                                 float radiusMultiplier, float distanceToCenter, float radiusOffset);
};

}  // namespace Game::Scripts::Character
