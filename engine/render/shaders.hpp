#pragma once
// The renderer's shaders, desktop GLSL 3.30 (gl::withPreamble makes them GLSL ES 3.00).
namespace engine::gl::shaders {

// Meshes. The software rasteriser we must run on pays for every instruction and every
// interpolated value per pixel, so the sun, the ambient light and the fog are worked out
// per vertex. Only meshes that the head light or a lamp reaches get the DYNAMIC variant,
// which works those small pools of light out per pixel.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
uniform vec3 uCameraPos;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbientAbove;  // the ambient light on faces turned to the sky, and to the ground
uniform vec3 uAmbientBelow;
uniform vec2 uFogRange;    // start, end
out vec4 vShade;           // vertex colour times the light
out float vFog;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef DYNAMIC
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
#ifdef LIT
  vec3 n = normalize(uNormalMatrix * aNormal);
  // Sky light from above, a darker bounce from the ground below, and the sun, which
  // wraps a little past the terminator so that faces turned away keep some shape.
  vec3 ambient = mix(uAmbientBelow, uAmbientAbove, n.y * 0.5 + 0.5);
  float sun = max(dot(n, uToSun) * 0.85 + 0.15, 0.0);
  vShade = vec4(aColor.rgb * (ambient + uSunColor * sun), aColor.a);
#else
  vShade = aColor;
#endif
#ifdef TEXTURED
  vUv = aUv * uUvScale + uUvOffset;
#endif
#ifdef DYNAMIC
  vWorld = world.xyz;
  vNormal = n;
  vColor = aColor.rgb;
#endif
  float fog = clamp((length(world.xyz - uCameraPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
  vFog = fog * (2.0 - fog);  // thickens quickly past the start, eases into the far colour
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec4 vShade;
in float vFog;
#ifdef TEXTURED
in vec2 vUv;
#endif
#ifdef DYNAMIC
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
#endif
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uFogColor;
uniform vec3 uSpotPos;
uniform vec3 uSpotDir;
uniform vec3 uSpotColor;
uniform vec3 uSpotShape;   // range, cos of the outer half angle, cos of the inner one
uniform vec4 uPointPos[4]; // xyz, range
uniform vec3 uPointColor[4];

void main() {
#ifdef TEXTURED
  vec4 surface = texture(uTexture, vUv) * uColor;
#else
  vec4 surface = uColor;
#endif
  vec3 rgb = surface.rgb * vShade.rgb;
#ifdef DYNAMIC
  vec3 light = vec3(0.0);
#ifdef SPOT
  {
    vec3 toFrag = vWorld - uSpotPos;
    float d2 = dot(toFrag, toFrag);
    if (d2 < uSpotShape.x * uSpotShape.x) {
      float d = sqrt(d2);
      vec3 l = toFrag / max(d, 1e-4);
      float cone = smoothstep(uSpotShape.y, uSpotShape.z, dot(l, uSpotDir));
      float k = 1.0 - d / uSpotShape.x;
      light += uSpotColor * (cone * k * k * (0.35 + 0.65 * max(dot(normalize(vNormal), -l), 0.0)));
    }
  }
#endif
#ifdef LAMPS
  // LAMPS is how many: a loop of fixed length with no branch in it is unrolled, where a
  // count from a uniform costs the rasteriser several times the arithmetic itself.
  for (int i = 0; i < LAMPS; ++i) {
    vec3 toLight = uPointPos[i].xyz - vWorld;
    float k = max(1.0 - sqrt(dot(toLight, toLight)) / uPointPos[i].w, 0.0);
    light += uPointColor[i] * (k * k);
  }
#endif
  rgb += surface.rgb * vColor * light;
#endif
  rgb += uEmission;
  fragColor = vec4(mix(rgb, uFogColor, vFog), surface.a * vShade.a);
}
)";

// The sky: a dome around the camera at the far plane, coloured per vertex (gradient, haze
// at the horizon, the glow round the sun), and the sun's disc as a small fan in front of it.
inline constexpr const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec4 aDirection;  // w: -1 on the dome, 1 to 0 from the sun's centre to its rim
uniform mat4 uViewProjNoTranslation;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec3 vColor;
void main() {
  vec3 dir = normalize(aDirection.xyz);
  float e = dir.y;
  vec3 sky = mix(uSkyHorizon, uSkyTop, pow(clamp(e, 0.0, 1.0), 0.55));
  // The haze at the horizon is the fog colour, so distant ground melts into the sky.
  sky = mix(uFogColor, sky, smoothstep(-0.02, 0.12, e));
  float toSun = max(dot(dir, -uSunDir), 0.0);
  vColor = sky + uSunColor * (pow(toSun, 24.0) * 0.18 + pow(toSun, 4.0) * 0.06);
  if (aDirection.w >= 0.0) vColor = mix(vColor, vec3(1.0, 0.98, 0.92), aDirection.w);
  vec4 p = uViewProjNoTranslation * vec4(dir, 1.0);
  gl_Position = p.xyww;
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor, 1.0);
}
)";

// Screen elements: a unit quad stretched over a pixel rectangle, origin bottom-left.
inline constexpr const char* kScreenVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;     // x, y, width, height in pixels
uniform vec4 uUvRect;   // the part of the picture over it: offset, size
uniform vec2 uScreen;
out vec2 vUv;
void main() {
  vUv = uUvRect.xy + aCorner * uUvRect.zw;
  vec2 p = (uRect.xy + aCorner * uRect.zw) / uScreen * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Variants: TINTED multiplies the picture by the tint; FLAT is the tint alone, for plain
// rectangles. The software rasteriser pays per pixel for the multiply (it then works in
// floats, not bytes), so untinted pictures skip it.
inline constexpr const char* kScreenFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uTint;
void main() {
#if defined(FLAT)
  fragColor = uTint;
#elif defined(TINTED)
  fragColor = texture(uTexture, vUv) * uTint;
#else
  fragColor = texture(uTexture, vUv);
#endif
}
)";

// The 3D view stretched over the whole screen, or copied at full scale. A draw of its own
// rather than a framebuffer blit: the software rasteriser's blit goes through a general
// path that costs a third more for the same filtered pixels. Nothing but the texture
// read, so that the rasteriser's cheap path for plain rectangles takes it (what that path
// needs is listed in renderer.cpp).
inline constexpr const char* kUpscaleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform vec4 uPart;  // the part of the screen drawn: x, y, width, height as fractions of it
out vec2 vUv;
void main() {
  vUv = uPart.xy + aCorner * uPart.zw;
  gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUpscaleFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
  fragColor = texture(uTexture, vUv);
}
)";

}  // namespace engine::gl::shaders
