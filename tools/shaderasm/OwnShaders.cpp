#include "tools/shaderasm/OwnShaders.h"

namespace shaderasm {

namespace {

const char kBillboard[] = R"(; The vertex is the centre of its square; its corner (-1 or 1 in x and y) times the half edge moves it in
; view space, so the square always faces the camera.
vs_1_1
dcl_position v0
dcl_color v5
dcl_texcoord v7
dcl_texcoord1 v8
dp4 r0.x, v0, c5
dp4 r0.y, v0, c6
dp4 r0.z, v0, c7
mov r0.w, c0.x
mad r0.xy, v8, v8.z, r0
m4x4 oPos, r0, c1
mov oD0, v5
mov oT0, v7
)";

const char kBlur[] = R"(; Four taps of the same texture at the four coordinate sets, averaged and scaled by c1.
ps_1_1
def c0, 0.25, 0.25, 0.25, 0.25
tex t0
tex t1
tex t2
tex t3
mul r0, t0, c0
mad r0, t1, c0, r0
mad r0, t2, c0, r0
mad r0, t3, c0, r0
mul r0, r0, c1
)";

// World position into r0 and normal into r1 from `influences` bones (0: the first bone of the list).
std::string Skin(unsigned influences) {
    std::string s;
    if (influences == 0) {
        s += "dp4 r0.x, v0, c27\ndp4 r0.y, v0, c28\ndp4 r0.z, v0, c29\n"
             "dp3 r1.x, v3, c27\ndp3 r1.y, v3, c28\ndp3 r1.z, v3, c29\n";
    }
    static const char kSlots[] = "xyz";
    for (unsigned i = 0; i < influences; ++i) {
        const std::string k(1, kSlots[i]);
        const bool first = i == 0;
        const std::string pos = first ? "r0" : "r2", nrm = first ? "r1" : "r3";
        s += "mov a0.x, v2." + k + "\n";
        s += "dp4 " + pos + ".x, v0, c[a0.x + 27]\ndp4 " + pos + ".y, v0, c[a0.x + 28]\ndp4 " + pos + ".z, v0, c[a0.x + 29]\n";
        s += "dp3 " + nrm + ".x, v3, c[a0.x + 27]\ndp3 " + nrm + ".y, v3, c[a0.x + 28]\ndp3 " + nrm + ".z, v3, c[a0.x + 29]\n";
        if (influences == 1) break;
        // r4.w: the weight of this influence; the last one takes what the others leave.
        if (i + 1 < influences) {
            s += "mov r4.w, v1." + k + "\n";
        } else {
            s += "add r4.w, c0.w, -v1.x\n";
            if (influences == 3) s += "add r4.w, r4.w, -v1.y\n";
        }
        if (first) {
            s += "mul r0.xyz, r0, r4.w\nmul r1.xyz, r1, r4.w\n";
        } else {
            s += "mad r0.xyz, r2, r4.w, r0\nmad r1.xyz, r3, r4.w, r1\n";
        }
    }
    s += "mov r0.w, c0.w\n";
    s += "dp3 r1.w, r1, r1\nrsq r1.w, r1.w\nmul r1.xyz, r1, r1.w\n";
    return s;
}

// Adds the light of a directional light (direction towards the light, colour) to r4.
std::string Directional(unsigned dir, unsigned colour) {
    return "dp3 r3.x, r1, c" + std::to_string(dir) + "\nmax r3.x, r3.x, c0.x\nmad r4, c" + std::to_string(colour) +
           ", r3.x, r4\n";
}

// Adds the light of a point light (position, colour, attenuation a0 a1 a2) to r4. An unused slot has colour 0
// and attenuation 0: its sum is made 1 so that it adds nothing.
std::string Point(unsigned position) {
    const std::string p = std::to_string(position), c = std::to_string(position + 1), a = std::to_string(position + 2);
    return "add r5, c" + p + ", -r0\n"
           "dp3 r5.w, r5, r5\n"
           "rsq r6.w, r5.w\n"
           "mul r5.xyz, r5, r6.w\n"
           "dst r6, r5.w, r6.w\n"
           "dp3 r6.x, r6, c" + a + "\n"
           "sge r7.x, c0.x, r6.x\n"
           "add r6.x, r6.x, r7.x\n"
           "rcp r6.x, r6.x\n"
           "dp3 r3.x, r1, r5\n"
           "max r3.x, r3.x, c0.x\n"
           "mul r3.x, r3.x, r6.x\n"
           "mad r4, c" + c + ", r3.x, r4\n";
}

enum class Lights { Directional, Point, None };

std::string Skinning(unsigned influences, Lights lights) {
    std::string s = "; Skinned vertex, ";
    s += lights == Lights::Directional ? "two directional and two point lights"
         : lights == Lights::Point     ? "four point lights"
                                       : "unlit";
    s += "; c0 = (0, 0, 0, 1).\nvs_1_1\n"
         "dcl_position v0\ndcl_normal v3\ndcl_color v5\ndcl_texcoord v7\ndcl_texcoord1 v8\n"
         "dcl_texcoord2 v1\ndcl_texcoord3 v2\n";
    s += Skin(influences);
    s += "dp4 r2.x, r0, c5\ndp4 r2.y, r0, c6\ndp4 r2.z, r0, c7\nmov r2.w, c0.w\nm4x4 oPos, r2, c1\n";
    if (lights == Lights::None) {
        s += "mul oD0, v5, c14\n";
    } else {
        s += "mov r4, c0.x\n";
        if (lights == Lights::Directional) {
            s += Directional(15, 16) + Directional(17, 18) + Point(19) + Point(22);
        } else {
            for (unsigned q = 0; q < 4; ++q) s += Point(15 + 3 * q);
        }
        s += "add r4, r4, c14\nmul oD0.xyz, r4, v5\nmov oD0.w, v5.w\n";
    }
    // Texture coordinates (u, v, 1, 0) through the first two rows of each texture transform.
    s += "mov r7, v7\nmov r7.zw, c0.xxwx\ndp4 oT0.x, r7, c8\ndp4 oT0.y, r7, c9\n"
         "mov r7.xy, v8\ndp4 oT1.x, r7, c11\ndp4 oT1.y, r7, c12\n";
    return s;
}

} // namespace

std::vector<ShaderSource> OwnShaderSources() {
    std::vector<ShaderSource> out;
    out.push_back({"bboard.vso", kBillboard});
    for (unsigned n = 0; n < 4; ++n) out.push_back({"skinn" + std::to_string(n) + ".vso", Skinning(n, Lights::Directional)});
    for (unsigned n = 0; n < 4; ++n) out.push_back({"skinnp" + std::to_string(n) + ".vso", Skinning(n, Lights::Point)});
    out.push_back({"skinnnl.vso", Skinning(3, Lights::None)});
    out.push_back({"Blur.pso", kBlur});
    return out;
}

} // namespace shaderasm
