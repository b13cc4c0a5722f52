/*
 * Holds the GLSL bodies of the render passes as raw strings, and WithHeader, which puts the
 * dialect's first lines and the variant's defines in front of one before it is compiled. The
 * bodies carry no version line, so they need WithHeader. Vertex and fragment bodies pair up
 * through their out and in names. The gradient's curve appears in the mesh fog, the gradient and
 * the copy body, and the three must stay equal for a fogged mesh to melt into the background.
 */
#include "drivers/gl/GlShaders.h"

namespace rf::gl {

// GLSL wants the version line before anything else, so the defines go after it. The bodies start
// with a line break, which ends a last define that lacks one.
std::string WithHeader(const char* body, bool es, const char* defines) {
    std::string s = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                       : "#version 330 core\n";
    return s + defines + body;
}

// The four world attributes are the matrix's columns. The normal is turned towards the camera
// before lighting, so a face seen from behind is lit too, but vNormal goes on unturned and the
// fragment stage turns it per pixel.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aWorld0;
layout(location = 3) in vec4 aWorld1;
layout(location = 4) in vec4 aWorld2;
layout(location = 5) in vec4 aWorld3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamera;
uniform vec3 uKeyDir;      // towards the key light
uniform vec3 uSky;         // ambient from above
uniform vec3 uGround;      // ambient from below
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vDiffuse;         // the colour under the ambient and the key light
void main() {
    mat4 world = mat4(aWorld0, aWorld1, aWorld2, aWorld3);
    vec4 p = world * vec4(aPos, 1.0);
    vWorld = p.xyz;
    vNormal = mat3(world) * aNormal;
    vColor = aColor;
    // Ambient and key light change little across a face (the meshes' faces are flat or gently
    // curved), so they are lit here; the view-dependent rim and highlight stay per pixel.
    vec3 n = normalize(vNormal);
    if (dot(n, uCamera - p.xyz) < 0.0) n = -n;
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float key = max(dot(n, uKeyDir), 0.0);
    vDiffuse = aColor.rgb * (ambient * 0.62 + key * 0.55);
    gl_Position = uViewProj * p;
}
)";

// The rim is the cube of the edge factor, so it stays near the outline: 0.5 gives 0.125, 1 gives
// 1. gl_FragCoord counts pixels of the target being drawn to, so uViewportHeight must be that
// target's height, not the window's, when the two differ.
const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vDiffuse;
uniform vec3 uCamera;
uniform vec3 uKeyDir;      // towards the key light
uniform vec2 uFog;         // start and end, view distance
uniform vec3 uFogBottom;   // the background behind, at the bottom and top of the screen
uniform vec3 uFogTop;
uniform float uViewportHeight;
uniform float uGlossy;     // 0 plastic, 1 glossy
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uCamera - vWorld;
    float d = length(toEye);
    vec3 v = toEye / d;
    if (dot(n, v) < 0.0) n = -n;
    vec3 base = vColor.rgb;
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge;
    vec3 h = normalize(uKeyDir + v);
    float shininess = mix(28.0, 90.0, uGlossy);
    float specular = pow(max(dot(n, h), 0.0), shininess) * mix(0.22, 0.9, uGlossy);
    vec3 c = vDiffuse + rim * mix(0.16, 0.35, uGlossy) * (base * 0.4 + 0.6);
    c += vec3(specular);
    float fog = smoothstep(uFog.x, uFog.y, d);
    // The background's colour behind the pixel, on the gradient's own curve, so a mesh wholly
    // in the fog is the background.
    float y = clamp(gl_FragCoord.y / uViewportHeight, 0.0, 1.0);
    vec3 behind = mix(uFogBottom, uFogTop, y * y * (3.0 - 2.0 * y));
    fragColor = vec4(mix(c, behind, fog), 1.0);
}
)";

// Vertex numbers 0, 1 and 2 give p (0,0), (2,0) and (0,2), so no vertex buffer is needed. Depth
// comes out as exactly 1: a GL_LESS test against a depth cleared to 1 would reject it.
const char* const kFullScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;  // 0 to 1 across the window, bottom to top (the triangle overshoots to 2)
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);  // at the far plane
}
)";

// The smoothstep curve is flat at both ends: t 0.25 becomes 0.156, and 0.5 stays 0.5.
const char* const kGradientFragment = R"(
in vec2 vUv;
uniform vec3 uBottom;
uniform vec3 uTop;
out vec4 fragColor;
void main() {
    float t = clamp(vUv.y, 0.0, 1.0);
    t = t * t * (3.0 - 2.0 * t);
    fragColor = vec4(mix(uBottom, uTop, t), 1.0);
}
)";

// With premultiplied colour, alpha 0 shows the bare gradient plus any light added there, and alpha
// 1 hides the gradient.
const char* const kCopyFragment = R"(
in vec2 vUv;
uniform sampler2D uImage;  // premultiplied: alpha 0 where nothing covers the background
uniform vec3 uBottom;
uniform vec3 uTop;
out vec4 fragColor;
void main() {
    vec4 scene = texture(uImage, vUv);
    float t = clamp(vUv.y, 0.0, 1.0);
    t = t * t * (3.0 - 2.0 * t);
    fragColor = vec4(scene.rgb + (1.0 - scene.a) * mix(uBottom, uTop, t), 1.0);
}
)";

// Corners arrive in world space, so one batch can share a single matrix.
const char* const kEffectVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aMode;   // x: shape, y: 1 when the quad adds light
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec2 vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The output suits a blend of GL_ONE, GL_ONE_MINUS_SRC_ALPHA: with vMode.y at 1 alpha is 0, so the
// background stays whole and the colour adds to it. The soft disc reaches 0 at r = 1, inside the
// quad's corners, so its square never shows.
const char* const kEffectFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec2 q = vUv * 2.0 - 1.0;
    float a = 1.0;
    vec3 c = vColor.rgb;
#if defined(DECAL)
    vec4 t = texture(uTexture, vUv);
    a = t.a;
    c *= t.rgb;
#elif defined(SHADOW)
    a = pow(1.0 - smoothstep(0.0, 1.0, length(q)), 1.6);
#elif defined(RIBBON)            // soft across
    a = 1.0 - smoothstep(0.35, 1.0, abs(q.y));
#else
    if (vMode.x < 0.5) {         // soft disc
        float r = length(q);
        a = exp(-r * r * 2.6) * (1.0 - smoothstep(0.75, 1.0, r));
    } else {                     // chip: hard edges, lit from one corner
        a = 1.0 - smoothstep(0.86, 1.0, max(abs(q.x), abs(q.y)));
        c *= 0.8 + 0.35 * vUv.y;
    }
#endif
    a *= vColor.a;
    fragColor = vec4(c * a, a * (1.0 - vMode.y));
}
)";

// Positions are pixels from the top left, y down, hence the flipped y: on a 1280 wide screen x 320
// becomes -0.5, and y 0 becomes 1, the top.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;   // local position from the centre, half size (pixels)
layout(location = 4) in vec4 aParams;  // corner radius, mode, radial fill, unused
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vParams = aParams;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// dist is the signed distance to the rounded edge, negative inside, and coverage falls from 1 to 0
// over the pixel around it. With half size (50, 20) and radius 8, p (50, 0) gives d (8, -12), dist
// 0 and coverage 0.5. The radius is capped at the shorter half side.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vParams;
uniform sampler2D uFont;
uniform sampler2D uSprite;
out vec4 fragColor;
const float kTau = 6.2831853;
void main() {
    vec4 c = vColor;
#if defined(GLYPH)
    c.a *= texture(uFont, vUv).r;
#else
#if defined(SPRITE)
    c *= texture(uSprite, vUv);
#endif
    vec2 p = vShape.xy;
    vec2 half_ = vShape.zw;
    float radius = min(vParams.x, min(half_.x, half_.y));
    vec2 d = abs(p) - (half_ - vec2(radius));
    float dist = length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - radius;
    c.a *= clamp(0.5 - dist, 0.0, 1.0);
#if defined(RADIAL)              // the share vParams.z of the turn, clockwise from the top
    float ang = atan(p.x, -p.y);
    if (ang < 0.0) ang += kTau;
    if (ang > vParams.z * kTau) c.a = 0.0;
#endif
#endif
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";

}  // namespace rf::gl
