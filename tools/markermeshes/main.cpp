// Generates the tables of the scene's three built-in marker meshes: a
// standing figure, a flame and a drop. Each is a flat outline in the x-z
// plane (about 100 units tall, from z = 12, centred on x = 0) extruded 3.3
// units along y, with flat unit normals: the front and back faces and one
// quad per outline edge.
//
//   markermeshes sources/engine/mnemo/markermeshtables.cpp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double halfDepth = 1.65;

struct Point
{
    double x, z;
};

// One convex outline, counter-clockwise in (x, z).
using Outline = std::vector<Point>;

struct Mesh
{
    std::vector<float> floats; // x, y, z, nx, ny, nz per vertex
    std::vector<uint16_t> indices;

    int vertexCount() const { return int(floats.size() / 6); }
    int add(double x, double y, double z, double nx, double ny, double nz)
    {
        for (double v : {x, y, z, nx, ny, nz})
            floats.push_back(float(v));
        return vertexCount() - 1;
    }
};

Outline circle(Point centre, double radius, int segments)
{
    Outline out;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * pi * i / segments;
        out.push_back({centre.x + radius * std::cos(a), centre.z + radius * std::sin(a)});
    }
    return out;
}

Outline rectangle(double x0, double z0, double x1, double z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

// A round bottom of the given radius and a point at tip; the outline runs
// from the tip down one tangent, round the bottom and up the other.
Outline teardrop(Point centre, double radius, Point tip, int segments)
{
    const double dx = tip.x - centre.x, dz = tip.z - centre.z;
    const double distance = std::sqrt(dx * dx + dz * dz);
    const double towardsTip = std::atan2(dz, dx);
    const double spread = std::acos(radius / distance); // tangent points lie this far from the tip's direction
    Outline out{tip};
    const double from = towardsTip + spread, to = towardsTip + 2 * pi - spread;
    for (int i = 0; i <= segments; ++i) {
        const double a = from + (to - from) * i / segments;
        out.push_back({centre.x + radius * std::cos(a), centre.z + radius * std::sin(a)});
    }
    return out;
}

void extrude(const Outline &outline, Mesh &mesh)
{
    const int n = int(outline.size());
    // Front (y = -halfDepth, facing -y) and back faces, fans over the convex outline.
    for (int side = 0; side < 2; ++side) {
        const double y = side == 0 ? -halfDepth : halfDepth;
        const double ny = side == 0 ? -1 : 1;
        const int first = mesh.vertexCount();
        for (const Point &p : outline)
            mesh.add(p.x, y, p.z, 0, ny, 0);
        for (int i = 1; i + 1 < n; ++i) {
            const int b = first + i, c = first + i + 1;
            mesh.indices.insert(mesh.indices.end(),
                                {uint16_t(first), uint16_t(side == 0 ? c : b), uint16_t(side == 0 ? b : c)});
        }
    }
    // One flat quad per edge, its normal pointing out of the outline.
    for (int i = 0; i < n; ++i) {
        const Point &p = outline[size_t(i)];
        const Point &q = outline[size_t((i + 1) % n)];
        double nx = q.z - p.z, nz = -(q.x - p.x);
        const double length = std::sqrt(nx * nx + nz * nz);
        nx /= length;
        nz /= length;
        const int a = mesh.add(p.x, -halfDepth, p.z, nx, 0, nz);
        const int b = mesh.add(q.x, -halfDepth, q.z, nx, 0, nz);
        const int c = mesh.add(q.x, halfDepth, q.z, nx, 0, nz);
        const int d = mesh.add(p.x, halfDepth, p.z, nx, 0, nz);
        mesh.indices.insert(mesh.indices.end(), {uint16_t(a), uint16_t(b), uint16_t(c), uint16_t(a), uint16_t(c), uint16_t(d)});
    }
}

Mesh build(const std::vector<Outline> &pieces)
{
    Mesh mesh;
    for (const Outline &piece : pieces)
        extrude(piece, mesh);
    return mesh;
}

// Marker kind 0: round head, rectangular body, two legs; 34 wide.
Mesh figure()
{
    return build({circle({0, 97}, 12, 20), rectangle(-17, 48, 17, 82), rectangle(-14, 12, -3, 48), rectangle(3, 12, 14, 48)});
}

// Marker kind 1: a tall flame with a shorter tongue on each side; 74 wide.
Mesh flame()
{
    return build({teardrop({0, 40}, 28, {0, 110}, 20), teardrop({-23, 34}, 14, {-34, 82}, 12),
                  teardrop({23, 34}, 14, {34, 82}, 12)});
}

// Marker kind 2: a drop, round at the bottom and pointed at the top; 60 wide.
Mesh drop()
{
    return build({teardrop({0, 42}, 30, {0, 110}, 32)});
}

void writeArray(FILE *out, const char *type, const std::string &name, const std::vector<std::string> &values, int perLine)
{
    std::fprintf(out, "const %s %s[%zu] = {\n", type, name.c_str(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        std::fprintf(out, "%s%s,%s", i % size_t(perLine) == 0 ? "    " : "", values[i].c_str(),
                     (i + 1) % size_t(perLine) == 0 || i + 1 == values.size() ? "\n" : " ");
    }
    std::fprintf(out, "};\n\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const std::vector<Mesh> meshes{figure(), flame(), drop()};
    std::fprintf(out, "// Generated by tools/markermeshes; do not edit.\n"
                      "#include \"engine/mnemo/markermeshtables.h\"\n\n"
                      "namespace Quor::Ferlo::Engine {\n\nnamespace {\n\n");
    for (size_t m = 0; m < meshes.size(); ++m) {
        std::vector<std::string> floats, indices;
        char text[32];
        for (float f : meshes[m].floats) {
            if (std::fabs(f) < 1e-5f) // rounding noise of sines and cosines, and -0
                f = 0.0f;
            std::snprintf(text, sizeof text, "%.6gf", double(f));
            std::string value = text;
            if (value.find_first_of(".e") == std::string::npos)
                value.insert(value.size() - 1, ".0");
            floats.push_back(value);
        }
        for (uint16_t i : meshes[m].indices)
            indices.push_back(std::to_string(i));
        writeArray(out, "float", "floats" + std::to_string(m), floats, 6);
        writeArray(out, "quint16", "indices" + std::to_string(m), indices, 12);
    }
    std::fprintf(out, "} // namespace\n\nconst MarkerMeshTable markerMeshTables[markerMeshKinds] = {\n");
    for (size_t m = 0; m < meshes.size(); ++m)
        std::fprintf(out, "    {floats%zu, int(sizeof floats%zu / sizeof(float)), indices%zu, int(sizeof indices%zu / sizeof(quint16))},\n",
                     m, m, m, m);
    std::fprintf(out, "};\n\n} // namespace Quor::Ferlo::Engine\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
