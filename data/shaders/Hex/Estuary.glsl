// A river mouth: the shore coordinate (uv0.y, 1 at the land) foams as along any shore,
// and the flow coordinate (uv1) tints the water with the river's colour where it runs
// into the sea.
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 3) in vec2 vdn_Uv0;
layout(location = 4) in vec2 vdn_Uv1;
uniform mat4 vdn_ObjectToWorld;
uniform mat4 vdn_MatrixVP;
out vec2 shoreUv;
out vec2 flowUv;
void main() {
  shoreUv = vdn_Uv0;
  flowUv = vdn_Uv1;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _FoamColor;
uniform vec4 _RiverColor;
in vec2 shoreUv;
in vec2 flowUv;
out vec4 fragColor;
void main() {
  float river = clamp(1.0 - abs(flowUv.y - 0.5) * 1.2, 0.0, 1.0) * shoreUv.x;
  vec3 water = mix(_Color.rgb, _RiverColor.rgb, river);
  float foam = smoothstep(0.7, 1.0, shoreUv.y) * (1.0 - shoreUv.x);
  fragColor = vec4(mix(water, _FoamColor.rgb, foam), 1.0);
}
#endif
